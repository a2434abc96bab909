// Whole-turn reductions of an angle in degrees, giving what the repeated 32-bit steps give.
#pragma once

#include "numeric/extended.hpp"

namespace varnosk::planets {

/// The angle after n = n - 360, each result stored, for as long as n > 360.
///
/// From above 360 the result lies in (0, 360]: a whole number of turns ends on 360. From 2^27
/// degrees on the steps round, and beyond 2^33 a step no longer changes the value, which ends
/// the loop with the value as it is (an infinity stays too). A not-a-number fails the first
/// comparison: an invalid operation.
[[nodiscard]] numeric::Real32 subtract_turns_while_above_full_turn(numeric::Real32 angle_degrees);

/// The angle after n = n + 360, each result stored, for as long as n < 0.
///
/// From below zero the result lies in [0, 360]: a whole number of turns ends on +0, and a
/// negative angle too small to show beside 360 ends on 360. Huge magnitudes behave as in
/// subtract_turns_while_above_full_turn, with the sign turned over.
[[nodiscard]] numeric::Real32 add_turns_while_negative(numeric::Real32 angle_degrees);

}  // namespace varnosk::planets

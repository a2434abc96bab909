// Whole-turn reductions of an angle in degrees, giving what the repeated 32-bit steps give.
#pragma once

#include "numeric/whole_steps.hpp"

namespace varnosk::planets {

/// The angle after n = n - 360, each result stored, for as long as n > 360.
///
/// From above 360 the result lies in (0, 360]: a whole number of turns ends on 360. From 2^27
/// degrees on the steps round, and beyond 2^33 a step no longer changes the value, which ends
/// the loop with the value as it is (an infinity stays too). A not-a-number fails the first
/// comparison: an invalid operation.
[[nodiscard]] inline numeric::Real32 subtract_turns_while_above_full_turn(
    numeric::Real32 angle_degrees) {
    return numeric::subtract_steps_while_above(angle_degrees, 360.0f);
}

/// The angle after n = n + 360, each result stored, for as long as n < 0.
///
/// From below zero the result lies in [0, 360]: a whole number of turns ends on +0, and a
/// negative angle too small to show beside 360 ends on 360.
[[nodiscard]] inline numeric::Real32 add_turns_while_negative(numeric::Real32 angle_degrees) {
    return numeric::add_steps_while_negative(angle_degrees, 360.0f);
}

}  // namespace varnosk::planets

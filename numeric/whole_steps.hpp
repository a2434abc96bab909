// Bringing a value into range by whole steps (24 hours, 360 degrees), as the repeated 32-bit
// steps do, without taking them one by one.
#pragma once

#include "numeric/extended.hpp"

namespace varnosk::numeric {

/// The value after value = value - step, each result stored, for as long as value > step.
///
/// From above the step the result lies in (0, step]: a whole number of steps ends on the step.
/// Far from zero the steps round; where a step no longer changes the stored value (an infinity,
/// or a magnitude whose float spacing is more than twice the step) the loop ends with the value
/// as it is. A not-a-number fails the first comparison: an invalid operation. The step must be
/// a whole multiple of 8 below 2^24.
[[nodiscard]] Real32 subtract_steps_while_above(Real32 value, float step);

/// The value after value = value + step, each result stored, for as long as value < 0.
///
/// From below zero the result lies in [0, step]: a whole number of steps ends on +0, and a
/// negative value too small to show beside the step ends on the step. Huge magnitudes behave
/// as in subtract_steps_while_above, with the sign turned over.
[[nodiscard]] Real32 add_steps_while_negative(Real32 value, float step);

}  // namespace varnosk::numeric

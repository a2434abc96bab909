// Bringing a time in hours into the day by whole steps of 24 hours.
#pragma once

#include "numeric/whole_steps.hpp"

namespace varnosk::timescales {

/// Adds 24 hours while the value is below 0, each sum stored as a 32-bit float.
///
/// A step that leaves the stored value as it was (an infinity, or a magnitude of 536870976
/// hours or more, where 24 hours is less than half the spacing of 32-bit floats) ends the
/// steps, and the value stays. A not-a-number is an invalid operation.
[[nodiscard]] inline numeric::Real32 add_days_while_negative(numeric::Real32 hours) {
    return numeric::add_steps_while_negative(hours, 24.0f);
}

/// Subtracts 24 hours while the value is above 24, each difference stored as a 32-bit float;
/// ends like add_days_while_negative.
[[nodiscard]] inline numeric::Real32 subtract_days_while_above_day(numeric::Real32 hours) {
    return numeric::subtract_steps_while_above(hours, 24.0f);
}

}  // namespace varnosk::timescales

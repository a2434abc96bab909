// Bringing a time in hours into the day by whole steps of 24 hours.
#pragma once

#include "numeric/extended.hpp"

namespace varnosk::timescales {

/// Adds 24 hours while the value is below 0, each sum stored as a 32-bit float.
///
/// A step that leaves the stored value as it was (an infinity, or a magnitude above 2^29 hours,
/// where 24 hours is less than half the spacing of 32-bit floats) ends the steps, and the value
/// stays.
/// A not-a-number is an invalid operation.
[[nodiscard]] numeric::Real32 add_days_while_negative(numeric::Real32 hours);

/// Subtracts 24 hours while the value is above 24, each difference stored as a 32-bit float;
/// ends like add_days_while_negative.
[[nodiscard]] numeric::Real32 subtract_days_while_above_day(numeric::Real32 hours);

}  // namespace varnosk::timescales

// The universal-time stage: clock time and zone to universal time.
#pragma once

#include "console/console.hpp"
#include "state/dialogue_state.hpp"
#include "state/record_fields.hpp"

namespace varnosk::timescales {

/// The stage's first question, the clock time (the page offers its Now key at it).
inline constexpr console::Question local_time_question{
    "enter local time in hours,mins\r\n", state::Field::local_hours, state::Field::local_minutes};

/// Asks the clock time and zone, forms universal time, wraps it into the day once, prints it.
///
/// Reads:  no field but its answers.
/// Asks:   local_hours (hours), local_minutes (minutes), zone_hours (whole hours, east
///         positive); an answer that cannot be read keeps the field's value, which for
///         local_hours is the last pass's month term.
/// Writes: ut_minutes_fraction, ut_sum, ut_hours (decimal hours); ut_whole_hours (whole
///         hours); ut_hour_fraction (hours); ut_minutes_value (minutes); ut_whole_minutes
///         (whole minutes).
/// Prints: ut_whole_hours and ut_whole_minutes, each followed by its word on a line of its own.
void universal_time_stage(state::DialogueState& state);

}  // namespace varnosk::timescales

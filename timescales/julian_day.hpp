// The Julian-day stage: the typed date to the Julian day and the days since the 1990 epoch.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::timescales {

/// Asks the date and prints the Julian day and the days since the 1990 epoch.
///
/// Reads:  no field but its answers.
/// Asks:   year, month, day (a day of the month, may carry a fraction).
/// Writes: year and month again for January and February (the year before, months 13 and
///         14); century_quotient (centuries), century_whole (whole centuries),
///         century_quarter (whole 400-year spans); gregorian_term, year_term, month_term
///         (whole days); local_hours (the month term, days); julian_day, days_since_epoch
///         (days).
/// Prints: julian_day to two decimals, days_since_epoch to the nearest whole day.
void julian_day_stage(state::DialogueState& state);

/// The computing steps of julian_day_stage, without its questions and prints: from year, month
/// and day as they stand, the same fields written.
void compute_julian_day(state::DialogueState& state);

}  // namespace varnosk::timescales

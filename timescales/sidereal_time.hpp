// The sidereal-time stage: Greenwich and local sidereal time.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::timescales {

/// Prints the Greenwich sidereal time, asks the longitude and prints the local sidereal time.
///
/// Reads:  julian_day (days), ut_hours (decimal hours), zone_hours (whole hours: its sign
///         gives the longitude's side).
/// Asks:   longitude_degrees (degrees, without a side).
/// Writes: j2000_days (days), j2000_centuries (Julian centuries), gst_base_hours,
///         ut_sidereal_hours, gst_hours (hours); longitude_hours (hours; not written for a
///         zone and a longitude both 0); lst_hours (hours).
/// Prints: gst_hours before the longitude question, lst_hours after it.
void sidereal_time_stage(state::DialogueState& state);

/// The steps of sidereal_time_stage before its longitude question, without the print: from
/// julian_day and ut_hours, the fields up to gst_hours.
void compute_greenwich_sidereal_time(state::DialogueState& state);

/// The steps after the longitude question, without the print: from gst_hours,
/// longitude_degrees and the sign of zone_hours, longitude_hours and lst_hours. A positive
/// zone counts a signed longitude east positive.
void compute_local_sidereal_time(state::DialogueState& state);

}  // namespace varnosk::timescales

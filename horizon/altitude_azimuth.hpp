// Altitude and azimuth for the observer's latitude.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::horizon {

/// Asks the latitude and prints the altitude and azimuth of the position.
///
/// Reads:  lst_hours, ra_decimal_hours (hours), dec_decimal_degrees (degrees).
/// Asks:   latitude_degrees (degrees, north positive); an answer that cannot be read keeps
///         the last pass's latitude.
/// Writes: hour_angle_degrees (degrees, not reduced); sin_altitude, azimuth_divisor,
///         sin_hour_angle (no unit); altitude_degrees (degrees), azimuth_degrees (degrees east
///         of north).
/// Prints: in red, the latitude question, then altitude_degrees and azimuth_degrees. At the
///         zenith or the nadir altitude_degrees is +-90; a cosine of the azimuth beyond +-1 gives
///         the square root's report and the azimuth "-NAN".
void horizon_from_equatorial(state::DialogueState& state);

/// The hour angle and altitude steps of horizon_from_equatorial, without its question and
/// prints.
///
/// Reads:  lst_hours, ra_decimal_hours (hours), dec_decimal_degrees, latitude_degrees (degrees).
/// Writes: hour_angle_degrees, sin_altitude, altitude_degrees.
void compute_altitude(state::DialogueState& state);

/// The azimuth steps that follow compute_altitude, with the quadrant rule.
///
/// Reads:  the fields compute_altitude read and wrote.
/// Writes: azimuth_divisor, azimuth_degrees, sin_hour_angle. Near the meridian the cosine of
///         the azimuth can lie beyond +-1: then the square root reports its domain error and
///         azimuth_degrees is a not-a-number.
void compute_azimuth(state::DialogueState& state);

}  // namespace varnosk::horizon

// The Sun's geocentric position, from the Earth's orbit of the planet path.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::planets {

/// The Sun's right ascension and declination for the day count, computed as the planet path
/// computes a planet's, without prints.
///
/// The Sun's geocentric ecliptic longitude is the Earth's heliocentric longitude plus half a
/// turn, brought into one turn, and its latitude is 0: the Earth's orbit is the ecliptic. The
/// conversion takes the obliquity of the 1990 epoch of the elements, 23.440592, which the
/// planet path takes for the outer planets: the Sun's position comes from the same mean
/// elements, and the other value, 23.441883, is the obliquity of about 1960.
///
/// Reads:  days_since_epoch (days).
/// Writes: the Earth's fields of place_earth_in_orbit; geo_longitude_degrees,
///         geo_latitude_degrees, obliquity_degrees, planet_dec_degrees (degrees);
///         planet_ra_hours (hours).
void compute_sun_equatorial(state::DialogueState& state);

}  // namespace varnosk::planets

// The planet's geocentric right ascension and declination.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::planets {

/// The obliquity of the ecliptic at the 1990 epoch of the elements, used for every menu number
/// but 1 and 2, and for the Sun.
inline constexpr float epoch_obliquity_degrees = 23.440592f;

/// Prints the planet's right ascension (hours) and declination (degrees) and hands them over
/// as the position.
///
/// Reads:  planet_choice; planet_projected_longitude_degrees, planet_latitude_degrees,
///         earth_longitude_degrees (degrees); planet_projected_radius_au, earth_radius_au (au).
/// Writes: geo_longitude_degrees, geo_latitude_degrees, obliquity_degrees,
///         planet_dec_degrees (degrees); planet_ra_hours (hours); position, as
///         hand_over_position.
/// Prints: planet_ra_hours and planet_dec_degrees, in the current colour.
///
/// Menu numbers 3, 4 and 5 take the formula for a planet outside the Earth's orbit, every other
/// number the one for a planet inside it; 1 and 2 take the obliquity 23.441883, every other
/// number 23.440592. A planet exactly in line with the Sun and the Earth divides by zero.
void compute_planet_ra_dec(state::DialogueState& state);

/// The computing steps of compute_planet_ra_dec, without its prints and the hand-over: the
/// fields up to planet_ra_hours and planet_dec_degrees.
void compute_planet_equatorial(state::DialogueState& state);

/// The ecliptic position to the equatorial one, the last steps of compute_planet_equatorial.
///
/// Reads:  geo_longitude_degrees, geo_latitude_degrees, obliquity_degrees (degrees).
/// Writes: planet_dec_degrees (degrees), planet_ra_hours (hours).
void equatorial_from_ecliptic(state::DialogueState& state);

/// Copies the planet's right ascension and declination into the position, with zero minutes
/// and seconds, as if they had been typed.
///
/// Reads:  planet_ra_hours (hours), planet_dec_degrees (degrees).
/// Writes: position: ra_hours (hours) and dec_degrees (degrees), exact copies; the four
///         minutes and seconds 0.
void hand_over_position(state::DialogueState& state);

}  // namespace varnosk::planets

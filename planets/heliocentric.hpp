// Heliocentric positions of the chosen planet and the Earth.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::planets {

/// The planet's and the Earth's positions around the Sun for the day count of the pass.
///
/// Reads:  days_since_epoch (days), planet_elements.
/// Writes: planet_travel_degrees, planet_mean_anomaly_degrees, planet_orbit_longitude_degrees,
///         planet_true_anomaly_degrees, planet_latitude_degrees, planet_node_offset_degrees,
///         planet_projected_longitude_degrees (degrees); planet_radius_au,
///         planet_projected_radius_au (au); earth_travel_degrees, earth_mean_anomaly_degrees,
///         earth_longitude_degrees, earth_true_anomaly_degrees (degrees); earth_radius_au (au).
/// Asks and prints nothing. Before any valid planet the period is zero: the first step
/// divides by it, a fault that says no planet has been chosen.
void compute_heliocentric_positions(state::DialogueState& state);

/// The Earth's steps of compute_heliocentric_positions alone.
///
/// Reads:  days_since_epoch (days).
/// Writes: earth_travel_degrees, earth_mean_anomaly_degrees, earth_longitude_degrees,
///         earth_true_anomaly_degrees (degrees); earth_radius_au (au).
void place_earth_in_orbit(state::DialogueState& state);

}  // namespace varnosk::planets

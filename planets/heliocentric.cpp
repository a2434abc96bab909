// Heliocentric positions of the chosen planet and the Earth, from mean elements with a one-term
// equation of centre.
#include "planets/heliocentric.hpp"

#include "numeric/extended.hpp"
#include "numeric/faults.hpp"
#include "planets/orbital_elements.hpp"
#include "planets/planet_angles.hpp"
#include "planets/quadrant.hpp"
#include "planets/turn_reduction.hpp"

namespace varnosk::planets {

using numeric::ArithmeticFault;
using numeric::Extended;
using numeric::Real32;
using numeric::store;

namespace {

/// 360 / 365.242191: the mean daily motion of a body whose period is one tropical year.
constexpr double degrees_per_day = 0.9856473563866011;
/// 360 / 3.1415927 (not 360 / pi): the equation of centre in degrees per unit eccentricity.
constexpr double centre_factor_degrees = 114.59155733332332;
constexpr float full_turn_degrees = 360.0f;
constexpr float one = 1.0f;

// The first step: the angle moved by the mean planet. Before any planet has been chosen the
// period is zero, and the fault names that.
Real32 planet_travel(Real32 days_since_epoch, Real32 period_years) {
    try {
        return store(Extended(days_since_epoch) / period_years * degrees_per_day);
    } catch (const ArithmeticFault& fault) {
        if (period_years.value() == 0.0f) {
            throw ArithmeticFault(fault.kind(), "no planet has been chosen");
        }
        throw;
    }
}

void place_planet_in_orbit(state::DialogueState& state) {
    const OrbitalElements& planet = state.planet_elements;

    state.planet_travel_degrees = planet_travel(state.days_since_epoch, planet.period_years);
    state.planet_travel_degrees = subtract_turns_while_above_full_turn(state.planet_travel_degrees);
    state.planet_travel_degrees = add_turns_while_negative(state.planet_travel_degrees);

    state.planet_mean_anomaly_degrees =
        store(Extended(state.planet_travel_degrees) + planet.epoch_longitude_degrees -
              planet.perihelion_longitude_degrees);
    state.planet_orbit_longitude_degrees =
        store(sin_degrees(state.planet_mean_anomaly_degrees) *
                  (Extended(planet.eccentricity) * centre_factor_degrees) +
              state.planet_travel_degrees + planet.epoch_longitude_degrees);
    // One turn at most: the sum is below two turns for every planet of the table.
    if (Extended(state.planet_orbit_longitude_degrees) > full_turn_degrees) {
        state.planet_orbit_longitude_degrees =
            store(Extended(state.planet_orbit_longitude_degrees) - full_turn_degrees);
    }
    state.planet_true_anomaly_degrees =
        store(Extended(state.planet_orbit_longitude_degrees) - planet.perihelion_longitude_degrees);
    state.planet_radius_au = store(
        Extended(planet.semi_major_axis_au) *
        (one - Extended(planet.eccentricity) * planet.eccentricity) /
        (one + Extended(planet.eccentricity) * cos_degrees(state.planet_true_anomaly_degrees)));
}

// The planet's latitude above the ecliptic and its longitude and distance projected onto it.
void project_planet_onto_ecliptic(state::DialogueState& state) {
    const OrbitalElements& planet = state.planet_elements;
    const Extended from_node_degrees =
        Extended(state.planet_orbit_longitude_degrees) - planet.node_longitude_degrees;

    // The latitude is an arc sine, formed through the arc tangent.
    const Real32 sin_latitude =
        store(sin_degrees(from_node_degrees) * sin_degrees(planet.inclination_degrees));
    state.planet_latitude_degrees = arc_sine_degrees(sin_latitude);

    const Real32 y =
        store(sin_degrees(from_node_degrees) * cos_degrees(planet.inclination_degrees));
    const Real32 x = store(cos_degrees(from_node_degrees));
    const Real32 offset_tangent = store(Extended(y) / x);
    const Real32 offset_degrees = atan_degrees(offset_tangent);
    state.planet_node_offset_degrees = place_in_quadrant(y, x, offset_degrees);

    state.planet_projected_longitude_degrees =
        store(Extended(state.planet_node_offset_degrees) + planet.node_longitude_degrees);
    state.planet_projected_radius_au =
        store(cos_degrees(state.planet_latitude_degrees) * state.planet_radius_au);
}

}  // namespace

void place_earth_in_orbit(state::DialogueState& state) {
    state.earth_travel_degrees =
        store(Extended(state.days_since_epoch) / earth_period_years * degrees_per_day);
    state.earth_travel_degrees = add_turns_while_negative(state.earth_travel_degrees);
    state.earth_travel_degrees = subtract_turns_while_above_full_turn(state.earth_travel_degrees);

    state.earth_mean_anomaly_degrees =
        store(Extended(state.earth_travel_degrees) + earth_epoch_longitude_degrees -
              earth_perihelion_longitude_degrees);
    state.earth_longitude_degrees =
        store(sin_degrees(state.earth_mean_anomaly_degrees) * earth_centre_amplitude_degrees +
              state.earth_travel_degrees + earth_epoch_longitude_degrees);
    if (Extended(state.earth_longitude_degrees) > full_turn_degrees) {
        state.earth_longitude_degrees =
            store(Extended(state.earth_longitude_degrees) - full_turn_degrees);
    }
    state.earth_true_anomaly_degrees =
        store(Extended(state.earth_longitude_degrees) - earth_perihelion_longitude_degrees);
    state.earth_radius_au =
        store(earth_orbit_factor_au /
              (one + Extended(earth_eccentricity) * cos_degrees(state.earth_true_anomaly_degrees)));
}

void compute_heliocentric_positions(state::DialogueState& state) {
    place_planet_in_orbit(state);
    place_earth_in_orbit(state);
    project_planet_onto_ecliptic(state);
}

}  // namespace varnosk::planets

// The planet's geocentric ecliptic position, turned into right ascension and declination.
#include "planets/planet_ra_dec.hpp"

#include <cstdint>

#include "console/console.hpp"
#include "numeric/extended.hpp"
#include "planets/planet_angles.hpp"
#include "planets/quadrant.hpp"
#include "state/record_fields.hpp"

namespace varnosk::planets {

using numeric::Extended;
using numeric::Real32;
using numeric::store;
using state::Field;

namespace {

constexpr float full_turn_degrees = 360.0f;
constexpr float half_turn_degrees = 180.0f;
constexpr float degrees_per_hour = 15.0f;
/// The obliquity of the ecliptic used for mercury and venus.
constexpr float inner_obliquity_degrees = 23.441883f;

// Picks only the longitude formula. Any choice that fails here, including a number outside 1 to 5,
// goes to longitude_from_inside.
bool takes_outer_formula(std::int16_t planet_choice) {
    return planet_choice == 3 || planet_choice == 4 || planet_choice == 5;
}

// Not the complement of takes_outer_formula: a choice outside 1 to 5 satisfies neither, so it gets
// the inside longitude formula together with epoch_obliquity_degrees.
bool takes_inner_obliquity(std::int16_t planet_choice) {
    return planet_choice == 1 || planet_choice == 2;
}

// Geocentric longitude of a planet closer to the Sun than the Earth, reduced to one turn.
Real32 longitude_from_inside(const state::DialogueState& state) {
    const Extended earth_minus_planet_degrees =
        Extended(state.earth_longitude_degrees) - state.planet_projected_longitude_degrees;
    const Real32 numerator =
        store(sin_degrees(earth_minus_planet_degrees) * state.planet_projected_radius_au);
    // For mercury and venus the projected radius is smaller than the Earth's, so this stays
    // positive whatever the angle. The arc tangent, between -90 and 90, is then already in the
    // right quadrant and needs no place_in_quadrant.
    const Real32 denominator =
        store(Extended(state.earth_radius_au) -
              cos_degrees(earth_minus_planet_degrees) * state.planet_projected_radius_au);
    const Real32 elongation_tangent = store(Extended(numerator) / denominator);
    const Real32 elongation_degrees = atan_degrees(elongation_tangent);
    // The half turn faces from the Earth back toward the Sun, and the elongation swings away from
    // that line. Earth at 100 with elongation 20 gives 300; Earth at 200 gives 400, which the step
    // below brings to 40. A sum of exactly 360 stays 360.
    Real32 longitude_degrees =
        store(Extended(half_turn_degrees) + state.earth_longitude_degrees + elongation_degrees);
    // The sum is at least 90, so one turn off is the only correction.
    if (Extended(longitude_degrees) > full_turn_degrees) {
        longitude_degrees = store(Extended(longitude_degrees) - full_turn_degrees);
    }
    return longitude_degrees;
}

// Geocentric longitude of a planet farther from the Sun than the Earth; not reduced, so it
// exceeds 360 where the projected longitude does.
Real32 longitude_from_outside(const state::DialogueState& state) {
    const Extended planet_minus_earth_degrees =
        Extended(state.planet_projected_longitude_degrees) - state.earth_longitude_degrees;
    const Real32 numerator = store(sin_degrees(planet_minus_earth_degrees) * state.earth_radius_au);
    // Positive for mars, jupiter and saturn, whose projected radius exceeds the Earth's, so here
    // too the plain arc tangent is enough.
    const Real32 denominator =
        store(Extended(state.planet_projected_radius_au) -
              cos_degrees(planet_minus_earth_degrees) * state.earth_radius_au);
    const Real32 offset_tangent = store(Extended(numerator) / denominator);
    const Real32 offset_degrees = atan_degrees(offset_tangent);
    // A projected longitude of 350 with an offset of 15 gives 365. The steps below use the result
    // only inside sines and cosines.
    return store(Extended(offset_degrees) + state.planet_projected_longitude_degrees);
}

constexpr console::Result ra_decimal_hours_result{"     %f\r\n", Field::ra_decimal_hours};
constexpr console::Result dec_decimal_degrees_result{"     %f\r\n", Field::dec_decimal_degrees};

}  // namespace

// The position is computed in full before the first line is printed, so a fault on the way leaves
// no half-printed answer and no handed-over position.
void compute_planet_ra_dec(state::DialogueState& state) {
    compute_planet_equatorial(state);

    console::say("     the ra is\r\n");
    console::say(ra_decimal_hours_result, state.planet_ra_hours);
    console::say("     the decl. is\r\n");
    console::say(dec_decimal_degrees_result, state.planet_dec_degrees);

    hand_over_position(state);
}

// Reads what compute_heliocentric_positions leaves in the state, so that must have run for the
// same day and planet. The geocentric longitude comes first because the latitude below depends on
// it.
void compute_planet_equatorial(state::DialogueState& state) {
    state.geo_longitude_degrees = takes_outer_formula(state.planet_choice)
                                      ? longitude_from_outside(state)
                                      : longitude_from_inside(state);

    // The sine rule in the triangle of Sun, Earth and projected planet replaces the planet's
    // distance from the Earth by a ratio of sines, which turns the heliocentric latitude into the
    // geocentric one.
    const Real32 latitude_numerator =
        store(tan_degrees(state.planet_latitude_degrees) * state.planet_projected_radius_au *
              sin_degrees(Extended(state.geo_longitude_degrees) -
                          state.planet_projected_longitude_degrees));
    const Real32 latitude_denominator =
        store(sin_degrees(Extended(state.planet_projected_longitude_degrees) -
                          state.earth_longitude_degrees) *
              state.earth_radius_au);
    const Real32 latitude_tangent = store(Extended(latitude_numerator) / latitude_denominator);
    state.geo_latitude_degrees = atan_degrees(latitude_tangent);

    // Must be set before equatorial_from_ecliptic, which takes the obliquity from the state.
    state.obliquity_degrees =
        Real32(takes_inner_obliquity(state.planet_choice) ? inner_obliquity_degrees
                                                          : epoch_obliquity_degrees);
    equatorial_from_ecliptic(state);
}

// Takes its whole input from geo_longitude_degrees, geo_latitude_degrees and obliquity_degrees. At
// latitude 0 and longitude 90 the declination equals the obliquity.
void equatorial_from_ecliptic(state::DialogueState& state) {
    // The declination is an arc sine, formed through the arc tangent.
    const Real32 sin_declination =
        store(sin_degrees(state.geo_latitude_degrees) * cos_degrees(state.obliquity_degrees) +
              cos_degrees(state.geo_latitude_degrees) * sin_degrees(state.obliquity_degrees) *
                  sin_degrees(state.geo_longitude_degrees));
    state.planet_dec_degrees = arc_sine_degrees(sin_declination);

    // y and x are kept apart because their quotient loses the quadrant: 1 / 1 and -1 / -1 have the
    // same tangent but lie half a turn apart.
    const Real32 y =
        store(sin_degrees(state.geo_longitude_degrees) * cos_degrees(state.obliquity_degrees) -
              tan_degrees(state.geo_latitude_degrees) * sin_degrees(state.obliquity_degrees));
    const Real32 x = store(cos_degrees(state.geo_longitude_degrees));
    const Real32 ra_tangent = store(Extended(y) / x);
    const Real32 ra_degrees = place_in_quadrant(y, x, atan_degrees(ra_tangent));
    // Fifteen degrees make one hour, so 270 degrees become 18 hours.
    state.planet_ra_hours = store(Extended(ra_degrees) / degrees_per_hour);
}

// The hours and degrees carry their fractions, 5.5 hours staying 5.5, so the minutes and seconds
// are cleared; otherwise those of an earlier position would remain beside the new values.
void hand_over_position(state::DialogueState& state) {
    state.position.ra_hours = state.planet_ra_hours;
    state.position.ra_minutes = Real32(0.0f);
    state.position.ra_seconds = Real32(0.0f);
    state.position.dec_degrees = state.planet_dec_degrees;
    state.position.dec_minutes = Real32(0.0f);
    state.position.dec_seconds = Real32(0.0f);
}

}  // namespace varnosk::planets

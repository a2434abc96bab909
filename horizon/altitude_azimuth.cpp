// Altitude and azimuth from the hour angle, the declination and the observer's latitude.
#include "horizon/altitude_azimuth.hpp"

#include "console/colours.hpp"
#include "console/console.hpp"
#include "numeric/extended.hpp"
#include "numeric/math_functions.hpp"
#include "state/record_fields.hpp"

namespace varnosk::horizon {

namespace {

using console::colour::red;
using numeric::argument64;
using numeric::Extended;
using numeric::math_atan;
using numeric::math_cos;
using numeric::math_sin;
using numeric::math_sqrt;
using numeric::Real32;
using numeric::store;
using state::Field;

// Slightly below 180/pi, so an angle of 90 degrees is a little more than a right angle.
constexpr double degrees_per_radian = 57.29577951;
// The right angle of the arc cosine; it exceeds pi/2, which lifts every azimuth by 0.00021.
constexpr double quarter_turn_radians = 1.5708;
constexpr float degrees_per_hour = 15.0f;
constexpr float full_turn_degrees = 360.0f;
constexpr float one = 1.0f;
constexpr float zero = 0.0f;

constexpr console::Question latitude_question{"     input latitude\r\n", Field::latitude_degrees};

// A stored angle in degrees as the 64-bit radian argument of a mathematical function.
double radians(Real32 degrees) {
    return argument64(Extended(degrees) / degrees_per_radian);
}

// v / sqrt(1 - v * v), the quotient whose arc tangent is the arc sine of v.
//
// At v = +-1 the root is exactly zero and the quotient is taken as the infinity of v's sign, so
// that its arc tangent is the quarter turn. Beyond +-1 the root reports its domain error and
// the not-a-number goes on. The planet path's arc_sine_degrees forms the same quotient but
// divides by the zero root, a fault: there no position comes near a pole, while here the
// zenith, the nadir and the meridian are ordinary and reach the limit.
Extended tangent_of_arc_sine(Real32 value) {
    const Extended root = math_sqrt(argument64(one - Extended(value) * value));
    if (root.is_zero()) {
        return Extended(value).sign_bit() ? -Extended::infinity() : Extended::infinity();
    }
    return Extended(value) / root;
}

// The hour angle in degrees, used as it comes: negative or beyond a full turn.
void store_hour_angle(state::DialogueState& state) {
    const Real32 hour_angle_hours = store(Extended(state.lst_hours) - state.ra_decimal_hours);
    state.hour_angle_degrees = store(Extended(hour_angle_hours) * degrees_per_hour);
}

// The altitude in degrees, through its sine and the arc sine as an arc tangent.
void store_altitude(state::DialogueState& state) {
    // The two partial products stay in extended precision between the calls.
    const Extended sin_declination = math_sin(radians(state.dec_decimal_degrees));
    const Extended sin_latitude = math_sin(radians(state.latitude_degrees));
    const Extended sines_product = sin_declination * sin_latitude;
    const Extended cos_declination = math_cos(radians(state.dec_decimal_degrees));
    const Extended cos_latitude = math_cos(radians(state.latitude_degrees));
    const Extended cosines_product = cos_declination * cos_latitude;
    const Extended cos_hour_angle = math_cos(radians(state.hour_angle_degrees));
    state.sin_altitude = store(cosines_product * cos_hour_angle + sines_product);

    const Real32 tan_altitude = store(tangent_of_arc_sine(state.sin_altitude));
    const Real32 altitude_radians = store(math_atan(argument64(tan_altitude)));
    state.altitude_degrees = store(Extended(altitude_radians) * degrees_per_radian);
}

// The azimuth east of north in degrees, as the arc cosine of its cosine.
void store_azimuth_before_quadrant(state::DialogueState& state) {
    const Extended sin_latitude = math_sin(radians(state.latitude_degrees));
    const Extended sin_stored_altitude = math_sin(radians(state.altitude_degrees));
    const Real32 sin_latitude_sin_altitude = store(sin_latitude * sin_stored_altitude);
    const Extended sin_declination = math_sin(radians(state.dec_decimal_degrees));
    const Real32 cos_azimuth_numerator = store(sin_declination - sin_latitude_sin_altitude);
    const Extended cos_latitude = math_cos(radians(state.latitude_degrees));
    const Extended cos_stored_altitude = math_cos(radians(state.altitude_degrees));
    state.azimuth_divisor = store(cos_latitude * cos_stored_altitude);
    const Real32 cos_azimuth = store(Extended(cos_azimuth_numerator) / state.azimuth_divisor);

    // The arc sine form's quotient is the cotangent: before the quadrant rule the azimuth lies
    // from 0 to 180 degrees, where its sine is not negative.
    const Real32 cot_azimuth = store(tangent_of_arc_sine(cos_azimuth));
    const Real32 azimuth_radians =
        store(-math_atan(argument64(cot_azimuth)) + quarter_turn_radians);
    state.azimuth_degrees = store(Extended(azimuth_radians) * degrees_per_radian);
}

// West of the meridian the azimuth is the full turn less the arc cosine. The test is strict: an
// hour angle whose sine is exactly zero stays east.
void apply_quadrant(state::DialogueState& state) {
    state.sin_hour_angle = store(math_sin(radians(state.hour_angle_degrees)));
    if (Extended(state.sin_hour_angle) > zero) {
        state.azimuth_degrees = store(Extended(full_turn_degrees) - state.azimuth_degrees);
    }
}

constexpr console::Result altitude_degrees_result{"      %f\r\n", Field::altitude_degrees};
constexpr console::Result azimuth_degrees_result{"      %f\r\n", Field::azimuth_degrees};

}  // namespace

void compute_altitude(state::DialogueState& state) {
    store_hour_angle(state);
    store_altitude(state);
}

void compute_azimuth(state::DialogueState& state) {
    store_azimuth_before_quadrant(state);
    apply_quadrant(state);
}

void horizon_from_equatorial(state::DialogueState& state) {
    console::set_colour(red);
    console::say(latitude_question);
    console::ask(latitude_question, state.latitude_degrees);

    compute_altitude(state);
    compute_azimuth(state);

    console::say("      the altitude is\r\n");
    console::say(altitude_degrees_result, state.altitude_degrees);
    console::say("      the azimuth is\r\n");
    console::say(azimuth_degrees_result, state.azimuth_degrees);
}

}  // namespace varnosk::horizon

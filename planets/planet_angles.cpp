// Angles on the planet path.
#include "planets/planet_angles.hpp"

#include "numeric/math_functions.hpp"

namespace varnosk::planets {

using numeric::Extended;
using numeric::Real32;
using numeric::store;

namespace {
constexpr float one = 1.0f;
}  // namespace

Extended sin_degrees(Extended angle_degrees) {
    return numeric::math_sin(argument64(angle_degrees / degrees_per_radian));
}

Extended cos_degrees(Extended angle_degrees) {
    return numeric::math_cos(argument64(angle_degrees / degrees_per_radian));
}

Extended tan_degrees(Extended angle_degrees) {
    return numeric::math_tan(argument64(angle_degrees / degrees_per_radian));
}

Real32 atan_degrees(Real32 quotient) {
    // The radians are rounded to 32 bits before the conversion multiplies them, so the result is
    // rounded twice; merging the two steps into one expression could change its last bit.
    const Real32 radians = store(numeric::math_atan(argument64(quotient)));
    return store(Extended(radians) * degrees_per_radian);
}

// A sine of 0.5 gives 0.5 / sqrt(0.75), about 0.57735, and so 30 degrees. The sine is widened
// before squaring, so the subtraction from one is not done in 32 bits.
Real32 arc_sine_degrees(Real32 sine) {
    const Real32 tangent =
        store(Extended(sine) / numeric::math_sqrt(argument64(one - Extended(sine) * sine)));
    return atan_degrees(tangent);
}

}  // namespace varnosk::planets

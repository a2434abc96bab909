// The five mathematical functions of the numeric model, with their edge behaviour.
#pragma once

#include "numeric/extended.hpp"

namespace varnosk::numeric {

/// Sine of an angle in radians; a positive quiet not-a-number, silently, at 2^53 and beyond,
/// for an infinity and for a not-a-number.
[[nodiscard]] Extended math_sin(double radians);
/// Cosine, with the range of math_sin.
[[nodiscard]] Extended math_cos(double radians);
/// Tangent as the sine over the cosine of the same argument, with the range of math_sin.
[[nodiscard]] Extended math_tan(double radians);
/// Arc tangent in radians, from -pi/2 to pi/2; infinities give the quarter turns.
[[nodiscard]] Extended math_atan(double value);
/// Square root. Zeros come back as they are; any other argument with the sign bit set writes
/// "sqrt: DOMAIN error" to standard error and gives a positive quiet not-a-number.
[[nodiscard]] Extended math_sqrt(double value);

}  // namespace varnosk::numeric

// Angles on the planet path: degrees to radians and back by the path's own 32-bit factor.
#pragma once

#include "numeric/extended.hpp"

namespace varnosk::planets {

/// The planet path's conversion factor, 57.295780181884766 as a 32-bit float, not 180 / pi.
inline constexpr float degrees_per_radian = 57.29578f;

/// Sine of an angle in degrees: the angle over degrees_per_radian, rounded to 64 bits.
[[nodiscard]] numeric::Extended sin_degrees(numeric::Extended angle_degrees);
/// Cosine of an angle in degrees, as sin_degrees.
[[nodiscard]] numeric::Extended cos_degrees(numeric::Extended angle_degrees);
/// Tangent of an angle in degrees, as sin_degrees.
[[nodiscard]] numeric::Extended tan_degrees(numeric::Extended angle_degrees);

/// The arc tangent of a stored quotient in degrees; the radians are stored on the way.
[[nodiscard]] numeric::Real32 atan_degrees(numeric::Real32 quotient);

/// The arc sine of a stored sine in degrees, formed as the arc tangent of s / sqrt(1 - s s);
/// the quotient and the radians are stored on the way.
///
/// The horizon stage forms its arc sine apart (tangent_of_arc_sine), and the two quotients
/// differ only at a sine of exactly +-1, where the root is zero. Here that is a division by
/// zero, an arithmetic fault: no planet comes near a pole, so the planet path has no limit to
/// give. The horizon takes the infinity of the sine's sign, a quarter turn, because the zenith,
/// the nadir and the meridian are ordinary positions there; it also leaves the quotient
/// unstored for its caller and converts with its own 64-bit factor.
[[nodiscard]] numeric::Real32 arc_sine_degrees(numeric::Real32 sine);

}  // namespace varnosk::planets

// Sine, cosine and arc tangent of a 64-bit real, correctly rounded to the 64-bit significand of
// the extended format (round to nearest, ties to even), the same bits on every machine.
#pragma once

#include <cstdint>

#include "numeric/extended_bits.hpp"

namespace varnosk::numeric {

/// The sine, correctly rounded. Fast for every finite argument below 2^53 in magnitude; larger
/// finite arguments are still correct but slow; infinities and not-a-numbers give a quiet
/// not-a-number. Signed zeros come back as they are.
[[nodiscard]] ExtendedBits correctly_rounded_sin(double radians);

/// The cosine, correctly rounded, with the domain of correctly_rounded_sin.
[[nodiscard]] ExtendedBits correctly_rounded_cos(double radians);

/// The arc tangent in radians, correctly rounded, for every argument: infinities give pi/2
/// rounded with their sign, signed zeros come back as they are, a not-a-number gives a quiet
/// not-a-number.
[[nodiscard]] ExtendedBits correctly_rounded_atan(double value);

/// How many calls on this thread so far were too close to a rounding boundary for the quick
/// evaluation and went on to the 128-bit one.
[[nodiscard]] std::uint64_t correctly_rounded_slow_evaluations();

/// How many calls on this thread so far were too close to a rounding boundary for the 128-bit
/// evaluation as well and went to the exact fallback.
[[nodiscard]] std::uint64_t correctly_rounded_fallbacks();

enum class CorrectlyRounded { sine, cosine, arc_tangent };

/// The exact evaluation alone, which the functions above fall back to: the same value for every
/// argument, but slow; the tests force it on arguments that the faster evaluations decide. It
/// works at `first_bits` of precision first (at least 32) and doubles them until the rounding is
/// decided.
[[nodiscard]] ExtendedBits correctly_rounded_exact(CorrectlyRounded function, double argument,
                                                   int first_bits = 192);

/// How many times the exact evaluation on this thread so far had to raise its precision.
[[nodiscard]] std::uint64_t correctly_rounded_exact_raises();

}  // namespace varnosk::numeric

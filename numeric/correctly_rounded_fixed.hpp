// The parts of the correctly rounded functions that sine, cosine and arc tangent share: 128-bit
// fixed-point arithmetic with known errors, the tables, the rounding test, and the exact fallback
// (correctly_rounded_exact.cpp). Only the files of those functions include it; the section
// "correctly_rounded_fixed.hpp" of numeric/correctly_rounded.md gives the errors of each step.
#pragma once

#include <bit>
#include <cstdint>

#include "numeric/bit_cast.hpp"
#include "numeric/correctly_rounded.hpp"
#include "numeric/extended_bits.hpp"
#include "numeric/uint128.hpp"

namespace varnosk::numeric::crmath {

/// Calls on this thread that went on to the 128-bit evaluation, and to the exact fallback.
inline constinit thread_local std::uint64_t slow_evaluation_count = 0;
inline constinit thread_local std::uint64_t fallback_count = 0;

using Function = CorrectlyRounded;

/// The function's value by the exact evaluation (correctly_rounded_exact.cpp), rounded to
/// nearest: for the arguments whose rounding the evaluations cannot decide, for not-a-numbers and
/// infinities, and for the sine and cosine of arguments beyond 2^53.
[[nodiscard]] ExtendedBits exact_value(Function function, double argument);

// Internal linkage, as if each including file held its own copy: the compiler inlines and drops
// these helpers as it would within one file.
namespace {

using std::uint64_t;

// A 128-bit table entry, {high word, low word}.
struct Fixed {
    uint64_t high;
    uint64_t low;
};

#include "numeric/correctly_rounded_tables.inc"

constexpr Uint128 wide(Fixed value) {
    return (Uint128{value.high} << 64) | value.low;
}

// Fixed-point values carry 127 fraction bits: an integer X stands for X * 2^-127.
constexpr int fraction_bits = 127;
constexpr Uint128 one = Uint128{1} << fraction_bits;

constexpr uint64_t low_word(Uint128 value) {
    return static_cast<uint64_t>(value);
}
constexpr uint64_t high_word(Uint128 value) {
    return static_cast<uint64_t>(value >> 64);
}

// The 256-bit product a * b as {high 128 bits, low 128 bits}.
struct Product {
    Uint128 high;
    Uint128 low;
};

inline Product multiply_full(Uint128 a, Uint128 b) {
    const Uint128 high_high = Uint128{high_word(a)} * high_word(b);
    const Uint128 high_low = Uint128{high_word(a)} * low_word(b);
    const Uint128 low_high = Uint128{low_word(a)} * high_word(b);
    const Uint128 low_low = Uint128{low_word(a)} * low_word(b);
    const Uint128 middle = Uint128{low_word(high_low)} + low_word(low_high) + high_word(low_low);
    return {high_high + high_word(high_low) + high_word(low_high) + high_word(middle),
            (middle << 64) | low_word(low_low)};
}

// floor(a * b / 2^128).
inline Uint128 multiply_high(Uint128 a, Uint128 b) {
    return multiply_full(a, b).high;
}

// The fixed-point product a * b / 2^127 for a product below 2, from three of the four partial
// products: at most 4 units of the last place below the exact value, never above it.
inline Uint128 multiply(Uint128 a, Uint128 b) {
    const Uint128 high_low = Uint128{high_word(a)} * low_word(b);
    const Uint128 low_high = Uint128{low_word(a)} * high_word(b);
    const Uint128 middle = Uint128{high_word(high_low)} + high_word(low_high) +
                           ((Uint128{low_word(high_low)} + low_word(low_high)) >> 64);
    return (Uint128{high_word(a)} * high_word(b) + middle) << 1;
}

// floor(a * r / 2^63) for a fixed-point a and a reciprocal r with 63 fraction bits; the
// product must stay below 2.
inline Uint128 multiply_by_reciprocal(Uint128 a, uint64_t reciprocal) {
    return ((Uint128{high_word(a)} * reciprocal) << 1) +
           ((Uint128{low_word(a)} * reciprocal) >> 63);
}

// The alternating series c[0] - u (c[1] - u (c[2] - ...)) over the first `terms` coefficients,
// by Horner's rule; every partial sum is positive because u is tiny. The partial sums from
// coefficient `wide_terms` on weigh so little that they are formed in 64-bit fixed point
// (64 fraction bits), each within 3 * 2^-64.
template <int terms, int wide_terms>
[[gnu::always_inline]] inline Uint128 alternating_series(Uint128 u,
                                                         const Fixed (&coefficients)[7]) {
    static_assert(terms <= 7 && wide_terms >= 1 && wide_terms <= terms);
    Uint128 sum = wide(coefficients[terms - 1]);
    if constexpr (wide_terms < terms) {
        const auto u_narrow = static_cast<uint64_t>(u >> 63);
        auto tail = static_cast<uint64_t>(sum >> 63);
#pragma GCC unroll 8
        for (int k = terms - 2; k >= wide_terms; --k) {
            tail = static_cast<uint64_t>(wide(coefficients[k]) >> 63) -
                   high_word(Uint128{u_narrow} * tail);
        }
        sum = Uint128{tail} << 63;
    }
#pragma GCC unroll 8
    for (int k = wide_terms - 1; k >= 0; --k) {
        sum = wide(coefficients[k]) - multiply(u, sum);
    }
    return sum;
}

// Shifts right, giving 0 for shifts of 128 or more.
constexpr Uint128 shift_right(Uint128 value, int shift) {
    return shift >= 128 ? Uint128{0} : value >> shift;
}

// An approximation magnitude * 2^exponent of a positive value, within error * 2^exponent.
struct Approximation {
    Uint128 magnitude;
    int exponent;
    uint64_t error;  // at most 2^48 on every path
};

// The extended value nearest to the approximated one, when every value within the error bound
// rounds the same way; false when the bound straddles a rounding boundary. The shift is the
// magnitude's normalizing shift, at most 15, so that the shifted bound (at most 2^48) stays
// within 64 bits; every path's magnitudes fill the high word within a shift of 11.
[[gnu::always_inline]] inline bool round_at_shift(const Approximation& approximation, int shift,
                                                  bool negative, ExtendedBits& rounded) {
    const uint64_t high = high_word(approximation.magnitude);
    const uint64_t low = low_word(approximation.magnitude);
    // The shift in 64-bit words, as it is known to be below 64: on x86-64 one double shift, which
    // the compiler does not choose itself for a count that may be 0.
#if defined(__x86_64__)
    uint64_t top = high;
    asm("shldq %%cl, %1, %0" : "+r"(top) : "r"(low), "c"(shift) : "cc");
#else
    const uint64_t top = (high << shift) | ((low >> 1) >> (63 - shift));
#endif

    // Round to nearest. Between the error bound and the midpoint of two neighbours there is
    // room, so the result is no tie and every value within the bound rounds alike. Values just
    // below a power of two are covered too: they round up to it, as the approximation does.
    constexpr uint64_t half = uint64_t{1} << 63;
    // Free of branches on the rest, which is as likely above the midpoint as below.
    const uint64_t rest = low << shift;
    const uint64_t offset = rest - half;
    const uint64_t below = uint64_t{0} - (offset >> 63);
    const uint64_t distance_to_midpoint = (offset ^ below) - below;
    if (distance_to_midpoint <= approximation.error << shift) {
        return false;
    }
    uint64_t significand = top + (rest > half ? 1 : 0);
    int biased_exponent = approximation.exponent + 127 + ExtendedBits::exponent_bias - shift;
    if (significand == 0) {
        significand = ExtendedBits::integer_bit;
        ++biased_exponent;
    }
    rounded = {significand, static_cast<std::uint16_t>(biased_exponent |
                                                       (negative ? ExtendedBits::sign_bit : 0))};
    return true;
}

// The same for any magnitude: false also when it needs a shift of more than 15.
[[gnu::always_inline]] inline bool round_to_extended(const Approximation& approximation,
                                                     bool negative, ExtendedBits& rounded) {
    const int shift = std::countl_zero(high_word(approximation.magnitude));  // 64 for no high word
    return shift <= 15 && round_at_shift(approximation, shift, negative, rounded);
}

// The high word of the full product of two words.
constexpr uint64_t multiply_words_high(uint64_t a, uint64_t b) {
    return high_word(multiply_words(a, b));
}

// 2^shift / divisor rounded to nearest, worked out by the compiler.
consteval uint64_t scaled_reciprocal(int shift, uint64_t divisor) {
    return low_word(((Uint128{1} << shift) + divisor / 2) / divisor);
}

// Below pi/4 the sine and cosine need no reduction of their argument (this double lies just
// below pi/4).
constexpr double quarter_pi_below = 0x1.921fb54442d18p-1;

// A positive finite double as its integer significand and power of two.
struct Decomposed {
    uint64_t significand;  // below 2^53, at least 2^52 for normal numbers
    int exponent;          // the value is significand * 2^exponent
};

inline Decomposed decompose(double magnitude) {
    const auto bits = varnosk::bit_cast<uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0) {
        return {fraction, -1074};
    }
    return {fraction | (uint64_t{1} << 52), biased - 1075};
}

// Which of sin r and cos r gives sin x and cos x for x = r + quadrant pi/2, and their signs:
// quadrant 0 gives sin r and cos r, 1 cos r and -sin r, 2 -sin r and -cos r, 3 -cos r and
// sin r; sin(-x) = -sin x.
struct QuadrantSigns {
    bool odd;  // sin x is the cosine of r, cos x its sine
    bool sine_negative;
    bool cosine_negative;
};

constexpr QuadrantSigns quadrant_signs(unsigned quadrant, bool r_negative, bool x_negative) {
    const bool odd = (quadrant & 1) != 0;
    return {odd, ((quadrant >= 2) != (!odd && r_negative)) != x_negative,
            (quadrant == 1 || quadrant == 2) != (odd && r_negative)};
}

}  // namespace

}  // namespace varnosk::numeric::crmath

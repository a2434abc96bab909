// The correctly rounded arc tangent (the section "correctly_rounded_atan.cpp" of
// numeric/correctly_rounded.md derives its error bounds).
#include <array>
#include <bit>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstddef>
#include <cstdint>

#include "numeric/bit_cast.hpp"
#include "numeric/correctly_rounded.hpp"
#include "numeric/correctly_rounded_fixed.hpp"

namespace varnosk::numeric {

namespace crmath {

namespace {

// Below this magnitude the arc tangent rounds to the argument itself.
constexpr double arc_tangent_tiny = 0x1p-33;

// The error bounds, in units of the last place of the approximation (2^-127, or 2^-128 of the
// 128-bit mantissa on the paths relative to x): powers of two at or above what
// tools/crmath_bounds.py derives, which a test checks.
constexpr uint64_t series_error = 4096;                         // x < 2^-9, relative to x
constexpr uint64_t table_atan_error = 32768;                    // 2^-9 <= x <= 512, by the table
constexpr uint64_t reciprocal_error = 32768;                    // x > 512
constexpr uint64_t half_pi_error = 2;                           // x > 2^1000
constexpr uint64_t grid_error = uint64_t{1} << 36;              // quick, 2^-9 <= x <= 2^9
constexpr uint64_t quick_series_error = uint64_t{1} << 48;      // quick, x < 2^-9, relative to x
constexpr uint64_t quick_reciprocal_error = uint64_t{1} << 39;  // quick, x > 2^9

// num / den for a fixed-point den in (1/2, 2) and a quotient below 2: a double reciprocal
// (relative error eps < 2^-51.9) and one correction step from the residual, which leaves
// v eps^2 + 10 units.
[[gnu::always_inline]] inline Uint128 divide(Uint128 numerator, Uint128 denominator) {
    // Through signed 64-bit integers, which convert to and from double in one instruction; the
    // reciprocal, in (1/2, 2) with 53 bits, times 2^62 is a whole number.
    const double denominator_double =
        static_cast<double>(static_cast<std::int64_t>(high_word(denominator) >> 1)) * 0x1p-62;
    const uint64_t reciprocal =
        static_cast<uint64_t>(static_cast<std::int64_t>((1.0 / denominator_double) * 0x1p62)) << 1;
    Uint128 quotient = multiply_by_reciprocal(numerator, reciprocal);
    const Uint128 residual = numerator - multiply(quotient, denominator);
    if ((residual >> 127) != 0) {
        return quotient - multiply_by_reciprocal(~residual + 1, reciprocal);
    }
    return quotient + multiply_by_reciprocal(residual, reciprocal);
}

// atan v for 0 <= v <= 2^-9 (a little more), fixed point.
inline Uint128 arc_tangent_series(Uint128 v) {
    return multiply(v, alternating_series<7, 3>(multiply(v, v), atan_coefficients));
}

// atan x for x >= 2^-33, x finite or infinite.
Approximation positive_arc_tangent(double x) {
    if (x < 1.0) {
        const auto index = static_cast<unsigned>(x * 256.0 + 0.5);
        const Decomposed d = decompose(x);
        if (index == 0) {
            // x < 2^-9: the series relative to x.
            const Uint128 magnitude = Uint128{d.significand} << 75;
            const int exponent = d.exponent - 75;
            const Uint128 u = shift_right(multiply_high(magnitude, magnitude),
                                          -2 * exponent - 2 * fraction_bits - 1);
            return {multiply(magnitude, alternating_series<7, 3>(u, atan_coefficients)), exponent,
                    series_error};
        }
        // atan x = atan c + atan((x - c) / (1 + x c)) with c = j/256, |x - c| <= 2^-9.
        const Uint128 x_fixed = Uint128{d.significand} << (d.exponent + fraction_bits);
        const Uint128 c_fixed = Uint128{index} << 119;
        const bool v_negative = x_fixed < c_fixed;
        const Uint128 numerator = v_negative ? c_fixed - x_fixed : x_fixed - c_fixed;
        const Uint128 denominator = one + (x_fixed >> 8) * index;
        const Uint128 atan_v = arc_tangent_series(divide(numerator, denominator));
        const Uint128 atan_c = wide(atan_table[index]);
        return {v_negative ? atan_c - atan_v : atan_c + atan_v, -fraction_bits, table_atan_error};
    }
    const Uint128 half_pi = wide(half_pi_fixed);
    if (x > 0x1p1000) {
        // atan x = pi/2 - 1/x + ..., and 1/x is far below the last place.
        return {half_pi, -fraction_bits, half_pi_error};
    }
    // atan x = pi/2 - atan(1/x), and atan(1/x) = atan c + atan v with c = j/256 near 1/x and
    // v = (1 - c x) / (x + c); numerator and denominator are scaled by 2^-(e + 1) for
    // 2^e <= x < 2^(e + 1), which keeps them exact in fixed point.
    const auto index = static_cast<unsigned>(256.0 / x + 0.5);
    const Decomposed d = decompose(x);
    const int e = d.exponent + 52;
    if (index == 0) {
        // x > 512: v = 1/x = (1 / mantissa) 2^-e.
        const Uint128 reciprocal = divide(one, Uint128{d.significand} << 75);
        const Uint128 u = shift_right(multiply(reciprocal, reciprocal), 2 * e);
        const Uint128 atan_v =
            shift_right(multiply(reciprocal, alternating_series<7, 3>(u, atan_coefficients)), e);
        return {half_pi - atan_v, -fraction_bits, reciprocal_error};
    }
    const Uint128 x_scaled = Uint128{d.significand} << 74;  // x 2^-(e + 1), in [1/2, 1)
    const Uint128 c_x_scaled = (x_scaled >> 8) * index;
    const Uint128 one_scaled = Uint128{1} << (126 - e);
    const bool v_negative = one_scaled < c_x_scaled;
    const Uint128 numerator = v_negative ? c_x_scaled - one_scaled : one_scaled - c_x_scaled;
    const Uint128 denominator = x_scaled + (Uint128{index} << (118 - e));
    const Uint128 atan_v = arc_tangent_series(divide(numerator, denominator));
    const Uint128 rest = half_pi - wide(atan_table[index]);
    return {v_negative ? rest + atan_v : rest - atan_v, -fraction_bits, table_atan_error};
}

// The quick evaluation: about 80 good bits from 64-bit fixed-point tails around one 128-bit head
// (numeric/correctly_rounded.md derives its bound). The rare arguments whose rounding it cannot
// decide go on to positive_arc_tangent above.

// Q(u) = 1/3 - u/5 + u^2/7 - u^3/9 times 2^65, for u < 2^-18 given as u 2^82; by Estrin's
// scheme, within 3 units of 2^-65.
[[gnu::always_inline]] inline uint64_t quick_series(uint64_t u) {
    const uint64_t outer =
        scaled_reciprocal(65, 3) - multiply_words_high(u, scaled_reciprocal(47, 5));
    const uint64_t inner =
        scaled_reciprocal(66, 7) - multiply_words_high(u, scaled_reciprocal(48, 9));
    const uint64_t u_squared = multiply_words_high(u, u);  // u^2 2^100
    return outer + static_cast<uint64_t>((Uint128{u_squared} * inner) >> 101);
}

// atan |v| = |v| - |v|^3 Q(v^2) for |v| < 2^-9, both with 127 fraction bits; the cube and the
// series keep 64 bits (|v| as |v| 2^73 rounded, u = v^2 as u 2^82, |v|^3 as |v|^3 2^91).
[[gnu::always_inline]] inline Uint128 quick_arc_tangent_series(Uint128 v) {
    const uint64_t v_narrow = static_cast<uint64_t>((v + (Uint128{1} << 53)) >> 54);
    const uint64_t u = multiply_words_high(v_narrow, v_narrow);
    const uint64_t cube = multiply_words_high(v_narrow, u);
    const uint64_t cube_series = multiply_words_high(cube, quick_series(u));  // 92 fraction bits
    return v - (Uint128{cube_series} << 35);
}

// 2^125 / scaled for scaled in [2^63, 2^64), within 2^22 units: a double reciprocal
// R = 2^125 (1 + eps) / scaled, |eps| <= 2^-53, corrected by eps from scaled R - 2^125.
[[gnu::always_inline]] inline Uint128 quick_reciprocal(uint64_t scaled) {
    const auto reciprocal = static_cast<uint64_t>(static_cast<std::int64_t>(
        0x1p124 / static_cast<double>(static_cast<std::int64_t>(scaled >> 1))));
    const auto excess = static_cast<std::int64_t>(
        arithmetic_shift_right(Uint128{scaled} * reciprocal - (Uint128{1} << 125), 20));
    const Uint128 correction = multiply_signed_words(static_cast<std::int64_t>(reciprocal), excess);
    return (Uint128{reciprocal} << 64) - arithmetic_shift_right(correction, 41);
}

// The quick evaluation's grid, for 2^-9 <= x <= 2^9: c = 2^e (1 + k/128) read off x's own bits
// (its exponent and first 7 fraction bits, rounded), so that no division chooses it, and
// atan x = atan c + atan v with v = (x - c)/(1 + x c), |v| < 2^-9. The entry of c is
// (e + 9) 128 + k in atan_grid_table.
constexpr uint64_t grid_low_bits = uint64_t{1023 - 9} << 52;   // 2^-9
constexpr uint64_t grid_high_bits = uint64_t{1023 + 9} << 52;  // 2^9
constexpr uint64_t fraction_mask = (uint64_t{1} << 52) - 1;

// atan |v| on the grid. With x = X 2^(e-52) and c = C 2^(e-7) (X of 53 bits, C in [128, 256]):
// x - c = T 2^(e-52), |T| <= 2^44, and D = (1 + x c) 2^(59-2e) = 2^(59-2e) + X C, both exact
// integers, so |v| = |T| 2^(7-e) / D; D lies in (2^p, 5 2^p) with p = 59 + 2 max(-e, 0).
// The double division R = 2^(62+p) (1 + eps) / D, |eps| < 2^-51.4, a whole number below 2^62,
// gives w = W 2^-73 within 2^-60 of |v| from |x - c| R in doubles; the residual
// |T| 2^(80-e) - W D = (|v| - w) 2^73 D is exact in 128-bit integers (modulo 2^128, it is far
// smaller), and times R it gives d = |v| - w to a relative 2^-51. Then
//   atan |v| = w - w^3/3 + w^5 P(w^2) + d (1 - w^2),   P(u) = 1/5 - u/7 + u^2/9,
// where w^3/3 is taken from W in 64-bit words and the rest of the series, below 2^-47, in
// doubles from w itself.
struct GridBinade {
    uint64_t one_high;  // 2^(59-2e) 2^n, the 1 of D 2^n, as two words
    uint64_t one_low;
    double reciprocal_scale;  // 2^(62+p) / 2^(59-2e), the numerator of R's division
    double w_scale;           // 2^72 / reciprocal_scale: |x - c| R this is |v| 2^72
    double v_scale;           // the same for |v|
    unsigned product_shift;   // n = 77 - p, which brings D 2^n into (2^77, 5 2^77)
    unsigned t_shift;         // 16 - e + n: |T| 2^(80-e) 2^n is |T| << t_shift in the high word
};

constexpr double power_of_two(int power) {
    return varnosk::bit_cast<double>(static_cast<uint64_t>(1023 + power) << 52);
}

// The binade's scales, looked up rather than computed, which keeps the path free of branches.
constexpr auto grid_binades = [] {
    std::array<GridBinade, 19> binades{};
    for (int e = -9; e <= 9; ++e) {
        const int p = 59 + (e < 0 ? -2 * e : 0);
        const int one_power = 59 - 2 * e;
        GridBinade& binade = binades[static_cast<unsigned>(e + 9)];
        const int n = 77 - p;
        binade.one_high = one_power + n >= 64 ? uint64_t{1} << (one_power + n - 64) : 0;
        binade.one_low = one_power + n >= 64 ? 0 : uint64_t{1} << (one_power + n);
        binade.reciprocal_scale = power_of_two(62 + p - one_power);
        binade.w_scale = power_of_two(72 - (62 + p - one_power));
        binade.v_scale = power_of_two(-(62 + p - one_power));
        binade.product_shift = static_cast<unsigned>(n);
        binade.t_shift = static_cast<unsigned>(16 - e + n);
    }
    return binades;
}();

// 2^110 / 5, 2^110 / 7 and 2^110 / 9 in doubles, for w^5 P(w^2) 2^110.
constexpr double fifth_110 = 0x1p110 / 5;
constexpr double seventh_110 = 0x1p110 / 7;
constexpr double ninth_110 = 0x1p110 / 9;

// c as a double: x's bits rounded to the grid, in the vector registers where x is, since the
// division waits for c. The same bits as grid << 45.
[[gnu::always_inline]] inline double grid_point(double x) {
#if defined(__SSE2__)
    const __m128i x_bits = _mm_castpd_si128(_mm_set_sd(x));
    const __m128i rounded = _mm_add_epi64(x_bits, _mm_set_epi64x(0, std::int64_t{1} << 44));
    const __m128i cut = _mm_and_si128(rounded, _mm_set_epi64x(0, -(std::int64_t{1} << 45)));
    return _mm_cvtsd_f64(_mm_castsi128_pd(cut));
#else
    const uint64_t bits = varnosk::bit_cast<uint64_t>(x);
    return varnosk::bit_cast<double>(((bits + (uint64_t{1} << 44)) >> 45) << 45);
#endif
}

[[gnu::always_inline]] inline Approximation grid_arc_tangent(double x, uint64_t bits) {
    const uint64_t grid = (bits + (uint64_t{1} << 44)) >> 45;
    const Uint128 atan_c = wide(atan_grid_table[grid - ((grid_low_bits >> 52) << 7)]);
    const GridBinade& binade =
        grid_binades[static_cast<std::size_t>((bits >> 52) - (grid_low_bits >> 52))];
    const double c = grid_point(x);
    const uint64_t x_bits = (bits & fraction_mask) | (uint64_t{1} << 52);
    const uint64_t c_bits = grid - ((bits >> 52) << 7) + 128;
    const uint64_t t = x_bits - (c_bits << 45);  // T modulo 2^64
    const uint64_t t_negative = uint64_t{0} - (t >> 63);
    const uint64_t t_magnitude = (t ^ t_negative) - t_negative;
    // D 2^n = 2^(59-2e) 2^n + X (C 2^n), the product below 2^80.
    const Uint128 denominator = ((Uint128{binade.one_high} << 64) | binade.one_low) +
                                Uint128{x_bits} * (c_bits << binade.product_shift);
    const uint64_t denominator_low = low_word(denominator);
    const uint64_t denominator_high = high_word(denominator);
    const double reciprocal_double = binade.reciprocal_scale / (1.0 + x * c);
    const double t_double = std::fabs(x - c);
    const auto w_half = static_cast<uint64_t>(
        static_cast<std::int64_t>(t_double * binade.w_scale * reciprocal_double));
    const uint64_t w = w_half << 1;                                         // w 2^73
    const double w_double = t_double * binade.v_scale * reciprocal_double;  // w, within 2^-72

    // d = |v| - w from the residual (|v| - w) 2^73 D 2^n, exact modulo 2^128 and within 2^92.3,
    // cut to 64 bits, times R.
    const Uint128 w_denominator =
        Uint128{w} * denominator_low + (Uint128{w * denominator_high} << 64);
    const Uint128 residual = (Uint128{t_magnitude << binade.t_shift} << 64) - w_denominator;
    const auto residual_narrow = static_cast<std::int64_t>(arithmetic_shift_right(residual, 30));

    // w^3 / 3 at 2^-127 from w^2 2^82 and w^3 2^91 in 64-bit words.
    const Uint128 w_squared = Uint128{w} * w;
    const uint64_t u = high_word(w_squared);
    const uint64_t cube = multiply_words_high(w, u);
    const Uint128 third = (Uint128{cube} * scaled_reciprocal(65, 3)) >> 29;

    // w^5 P(w^2) + d (1 - w^2), times 2^110, in doubles: d is residual_narrow R 2^-182.
    const double s = w_double * w_double;
    const double fifth_power = w_double * s * s;
    const double series = (fifth_110 - s * seventh_110) + (s * s) * ninth_110;
    const double difference = static_cast<double>(residual_narrow) * (reciprocal_double * 0x1p-72);
    const auto tail = static_cast<std::int64_t>(fifth_power * series + difference * (1.0 - s));

    const Uint128 atan_v = (Uint128{w} << 54) - third + (sign_extended(tail) << 17);
    const Uint128 negative_mask = (Uint128{t_negative} << 64) | t_negative;
    return {atan_c + ((atan_v ^ negative_mask) - negative_mask), -fraction_bits, grid_error};
}

// atan x off the grid, for 2^-33 <= x < 2^-9 and x > 2^9, x finite or infinite, within a bound
// that keeps about 80 bits.
Approximation quick_arc_tangent(double x) {
    const Decomposed d = decompose(x);
    if (x < 1.0) {
        // x < 2^-9: x - x u Q(u), u = x^2, relative to x = m 2^(p - 64), m in [2^63, 2^64).
        const uint64_t m = d.significand << 11;
        const int p = d.exponent + 53;
        const uint64_t u = multiply_words_high(m, m) >> (-2 * p - 18);      // u 2^82
        const uint64_t u_series = multiply_words_high(u, quick_series(u));  // u Q 2^83
        return {(Uint128{m} << 64) - ((Uint128{m} * u_series) >> 19), p - 128, quick_series_error};
    }
    const Uint128 half_pi = wide(half_pi_fixed);
    if (x > 0x1p1000) {
        return {half_pi, -fraction_bits, half_pi_error};
    }
    // x > 512: v = 1/x = (2^125 / x_scaled) 2^-(e + 1) 2^-125, 2^e <= x < 2^(e + 1).
    const int e = d.exponent + 52;
    const uint64_t x_scaled = d.significand << 11;  // x 2^-(e + 1), 64 fraction bits
    const Uint128 atan_v = quick_arc_tangent_series(shift_right(quick_reciprocal(x_scaled), e - 1));
    return {half_pi - atan_v, -fraction_bits, quick_reciprocal_error};
}

// The exact arc tangent, out of line: the entry reaches it by a jump, with nothing to save
// before its quick path (a call of exact_value there would make it save every register first).
[[gnu::noinline, gnu::cold]] ExtendedBits exact_arc_tangent(double value) {
    return exact_value(Function::arc_tangent, value);
}

// The second stage: the 128-bit evaluation, then the exact one.
[[gnu::noinline]] ExtendedBits slow_arc_tangent(double value, double magnitude, bool negative) {
    ++slow_evaluation_count;
    ExtendedBits rounded;
    if (!round_to_extended(positive_arc_tangent(magnitude), negative, rounded)) {
        ++fallback_count;
        return exact_arc_tangent(value);
    }
    return rounded;
}

}  // namespace

}  // namespace crmath

// The quick evaluation, then the 128-bit one, then the exact one. Written here rather than in a
// helper that this calls: an inlined helper's return would keep the calls of the rare paths from
// being jumps, and the quick path would save every register first.
ExtendedBits correctly_rounded_atan(double value) {
    using namespace crmath;  // NOLINT(google-build-using-namespace): this file's own helpers
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (!(magnitude >= arc_tangent_tiny)) {
        return magnitude != magnitude ? exact_arc_tangent(value) : widen(value);
    }
    ExtendedBits rounded;
    const uint64_t bits = varnosk::bit_cast<uint64_t>(magnitude);
    if (bits - grid_low_bits <= grid_high_bits - grid_low_bits) {
        // Values on the grid lie above 2^-9.1: their high word is never 0, their shift at most 10.
        const Approximation grid = grid_arc_tangent(magnitude, bits);
        const int shift = std::countl_zero(high_word(grid.magnitude) | 1);
        if (round_at_shift(grid, shift, negative, rounded)) {
            return rounded;
        }
    } else if (round_to_extended(quick_arc_tangent(magnitude), negative, rounded)) {
        return rounded;
    }
    return slow_arc_tangent(value, magnitude, negative);
}

}  // namespace varnosk::numeric

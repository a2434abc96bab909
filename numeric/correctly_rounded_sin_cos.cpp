// The correctly rounded sine and cosine, which share the reduction of the argument and the
// values kept for the next call (the section "correctly_rounded_sin_cos.cpp" of
// numeric/correctly_rounded.md derives their error bounds).
#include <bit>
#include <cstdint>
#include <optional>

#include "numeric/bit_cast.hpp"
#include "numeric/correctly_rounded.hpp"
#include "numeric/correctly_rounded_fixed.hpp"

namespace varnosk::numeric {

namespace crmath {

namespace {

// Below this magnitude the sine rounds to the argument itself and the cosine to 1.
constexpr double trigonometric_tiny = 0x1p-32;
constexpr double reduction_limit = 0x1p53;
// Below this magnitude the quick evaluation reduces by a multiple of pi/2 held to 2^-179.
constexpr double short_reduction_limit = 0x1p12;
constexpr double two_over_pi_double = 0x1.45f306dc9c883p-1;

// The error bounds, in units of the last place of the approximation (2^-127, or 2^-128 of the
// 128-bit mantissa on the paths relative to r): powers of two at or above what
// tools/crmath_bounds.py derives, which a test checks.
constexpr uint64_t small_sine_error = 128;           // |r| < 2^-10, relative to r
constexpr uint64_t small_cosine_error = 8;           // |r| < 2^-10
constexpr uint64_t table_error = 32;                 // both values from the table
constexpr uint64_t quick_error = uint64_t{1} << 46;  // both quick values

// The argument reduced to r = +-magnitude * 2^exponent, |r| <= pi/4, and the quadrant k of
// x = r + k pi/2 modulo 4; magnitude is at least 2^126.
struct Reduced {
    Uint128 magnitude;
    int exponent;
    bool negative;
    unsigned quadrant;
};

// x 2/pi for pi/4 <= x < 2^53, by Payne-Hanek reduction: the quadrant and the fraction f in
// [-1/2, 1/2] with x = (quadrant + f) pi/2 modulo 2 pi. |f| comes as 256 bits,
// high * 2^-128 + low * 2^-256, from a 256-bit window of the bits of 2/pi: exact in the quadrant
// and within 2^-203 in the fraction.
struct QuarterTurns {
    Uint128 high;
    Uint128 low;
    bool negative;
    unsigned quadrant;
};

QuarterTurns quarter_turns(double magnitude) {
    const Decomposed x = decompose(magnitude);
    // x = m 2^e with -53 <= e <= 0: the window holds floor(2/pi * 2^(256 + e)), so that
    // m * window has its binary point at bit 256.
    const int shift = -x.exponent;
    uint64_t window[4];  // most significant first
    for (int word = 0; word < 4; ++word) {
        const uint64_t above = word == 0 ? 0 : two_over_pi_words[word - 1];
        window[word] = shift == 0 ? two_over_pi_words[word]
                                  : (two_over_pi_words[word] >> shift) | (above << (64 - shift));
    }
    const uint64_t m = x.significand;
    const Uint128 p0 = Uint128{m} * window[3];
    const Uint128 p1 = Uint128{m} * window[2];
    const Uint128 p2 = Uint128{m} * window[1];
    const Uint128 p3 = Uint128{m} * window[0];
    Uint128 carry = Uint128{high_word(p0)} + low_word(p1);
    const uint64_t f0 = low_word(p0);
    const uint64_t f1 = low_word(carry);
    carry = (carry >> 64) + high_word(p1) + low_word(p2);
    const uint64_t f2 = low_word(carry);
    carry = (carry >> 64) + high_word(p2) + low_word(p3);
    const uint64_t f3 = low_word(carry);
    const uint64_t integer_part = high_word(carry) + high_word(p3);

    QuarterTurns turns{(Uint128{f3} << 64) | f2, (Uint128{f1} << 64) | f0, false,
                       static_cast<unsigned>(integer_part & 3)};
    if (f3 >> 63 != 0) {
        // A fraction of a half or more: to the next quadrant, with f = -(1 - fraction).
        turns.quadrant = (turns.quadrant + 1) & 3;
        turns.negative = true;
        turns.low = ~turns.low + 1;
        turns.high = ~turns.high + (turns.low == 0 ? 1 : 0);
    }
    return turns;
}

// The reduced argument r = f pi/2 to 2^-125.2 relatively. Nothing when the fraction is so close
// to zero that the window would not give it to 2^-132 relatively (no double below 2^53 comes
// that close to a multiple of pi/2; the fallback keeps that no assumption).
std::optional<Reduced> reduce(double magnitude) {
    const QuarterTurns turns = quarter_turns(magnitude);
    if (turns.high == 0) {
        return std::nullopt;
    }
    const int leading_zeros = high_word(turns.high) != 0
                                  ? std::countl_zero(high_word(turns.high))
                                  : 64 + std::countl_zero(low_word(turns.high));
    if (leading_zeros > 70) {
        return std::nullopt;
    }
    const Uint128 fraction =
        leading_zeros == 0 ? turns.high
                           : (turns.high << leading_zeros) | (turns.low >> (128 - leading_zeros));
    // |f| = fraction * 2^(-128 - leading_zeros); r = f pi/2.
    return Reduced{multiply_high(fraction, wide(half_pi_fixed)), -127 - leading_zeros,
                   turns.negative, turns.quadrant};
}

// sin |r| (cosine false) or cos |r| (cosine true) of a reduced argument.
Approximation sine_or_cosine(const Reduced& r, bool cosine) {
    const Uint128 r_fixed = shift_right(r.magnitude, -(r.exponent + fraction_bits));
    const auto index = static_cast<unsigned>((r_fixed + (Uint128{1} << 117)) >> 118);
    if (index == 0) {
        // |r| < 2^-10: the series, relative to r for the sine.
        const Uint128 u = shift_right(multiply_high(r.magnitude, r.magnitude),
                                      -2 * r.exponent - 2 * fraction_bits - 1);
        if (cosine) {
            return {alternating_series<6, 4>(u, cosine_coefficients), -fraction_bits,
                    small_cosine_error};
        }
        return {multiply(r.magnitude, alternating_series<5, 3>(u, sine_coefficients)), r.exponent,
                small_sine_error};
    }
    // r = j/512 + t with |t| <= 2^-10: the addition formulas from the table.
    const Uint128 table_point = Uint128{index} << 118;
    const bool t_negative = r_fixed < table_point;
    const Uint128 t = t_negative ? table_point - r_fixed : r_fixed - table_point;
    const Uint128 u = multiply(t, t);
    const Uint128 sin_t = multiply(t, alternating_series<5, 3>(u, sine_coefficients));
    const Uint128 cos_t = alternating_series<6, 4>(u, cosine_coefficients);
    const Uint128 sin_a = wide(sin_table[index][0]);
    const Uint128 cos_a = wide(sin_table[index][1]);
    if (cosine) {
        const Uint128 main = multiply(cos_a, cos_t);
        const Uint128 side = multiply(sin_a, sin_t);
        return {t_negative ? main + side : main - side, -fraction_bits, table_error};
    }
    const Uint128 main = multiply(sin_a, cos_t);
    const Uint128 side = multiply(cos_a, sin_t);
    return {t_negative ? main - side : main + side, -fraction_bits, table_error};
}

// sin x or cos x by the 128-bit evaluation, or by the exact one where that cannot decide.
[[gnu::noinline]] ExtendedBits accurate_sine_or_cosine_of(double radians, Function function) {
    const bool cosine = function == Function::cosine;
    const double magnitude = radians < 0 ? -radians : radians;
    if (!(magnitude < reduction_limit)) {
        return exact_value(function, radians);  // NaN, infinities and the slow large range
    }
    if (magnitude < trigonometric_tiny) {
        return cosine ? ExtendedBits{ExtendedBits::integer_bit, ExtendedBits::exponent_bias}
                      : widen(radians);
    }
    Reduced r{};
    if (magnitude < quarter_pi_below) {
        const Decomposed x = decompose(magnitude);
        r = {Uint128{x.significand} << 75, x.exponent - 75, false, 0};
    } else {
        const std::optional<Reduced> reduced = reduce(magnitude);
        if (!reduced) {
            ++fallback_count;
            return exact_value(function, radians);
        }
        r = *reduced;
    }
    const QuadrantSigns signs = quadrant_signs(r.quadrant, r.negative, radians < 0);
    ExtendedBits rounded;
    if (!round_to_extended(sine_or_cosine(r, cosine != signs.odd),
                           cosine ? signs.cosine_negative : signs.sine_negative, rounded)) {
        ++fallback_count;
        return exact_value(function, radians);
    }
    return rounded;
}

// With u = t^2: 1 - cos t = u (1/2 - u/24 + u^2/720 - ...), the bracket scaled by 2^64, and
// t - sin t = t u (1/6 - u/120 + u^2/5040 - ...), the bracket scaled by 2^66.
constexpr uint64_t versine_half = uint64_t{1} << 63;
constexpr uint64_t versine_24 = scaled_reciprocal(64, 24);
constexpr uint64_t versine_720 = scaled_reciprocal(64, 720);
constexpr uint64_t sine_tail_6 = scaled_reciprocal(66, 6);
constexpr uint64_t sine_tail_120 = scaled_reciprocal(66, 120);
constexpr uint64_t sine_tail_5040 = scaled_reciprocal(66, 5040);

// What the sine and the cosine of one argument have in common in the quick evaluation:
// |r| = a + t with a = index/512 and |t| <= 2^-10; sin |r| = sin a cos t + cos a sin t and
// cos |r| = cos a cos t - sin a sin t. The products with 1 - cos t (below 2^-21) need only the
// high word of the table entry; sin t needs all 128 bits.
struct QuickCommon {
    Uint128 sin_t;        // sin |t| 2^127
    uint64_t versine_83;  // (1 - cos t) 2^83
    unsigned index;
    bool t_negative;
};

// For |r| = r_fixed 2^-127 in [2^-10, pi/4], index = round(512 |r|).
[[gnu::always_inline]] inline QuickCommon quick_common(Uint128 r_fixed, unsigned index) {
    const Uint128 table_point = Uint128{index} << 118;
    const bool t_negative = r_fixed < table_point;
    const Uint128 t = t_negative ? table_point - r_fixed : r_fixed - table_point;
    const uint64_t t_73 = low_word((t + (Uint128{1} << 53)) >> 54);  // |t| 2^73, rounded
    const uint64_t u_83 = high_word((Uint128{t_73} * t_73) << 1);    // t^2 2^83
    const uint64_t u_64 = u_83 >> 19;

    const uint64_t versine_inner = versine_24 - multiply_words_high(u_64, versine_720);
    const uint64_t versine_bracket = versine_half - multiply_words_high(u_64, versine_inner);
    const uint64_t versine_83 = multiply_words_high(u_83, versine_bracket);

    const uint64_t sine_inner = sine_tail_120 - multiply_words_high(u_64, sine_tail_5040);
    const uint64_t sine_bracket = sine_tail_6 - multiply_words_high(u_64, sine_inner);
    const uint64_t t_u_92 = multiply_words_high(t_73, u_83);
    const uint64_t sine_tail_94 =
        multiply_words_high(t_u_92, sine_bracket);  // (|t| - sin |t|) 2^94
    return {t - (Uint128{sine_tail_94} << 33), versine_83, index, t_negative};
}

// sin |r| (cosine false) or cos |r| (cosine true) 2^127, within quick_error.
[[gnu::always_inline]] inline Uint128 quick_value(const QuickCommon& common, bool cosine) {
    const Uint128 sin_a = wide(sin_table[common.index][0]);
    const Uint128 cos_a = wide(sin_table[common.index][1]);
    const Uint128 cos_t_factor = cosine ? cos_a : sin_a;
    const Uint128 sin_t_factor = cosine ? sin_a : cos_a;
    const Uint128 main =
        cos_t_factor - ((Uint128{high_word(cos_t_factor)} * common.versine_83) >> 19);
    const Uint128 side = multiply(sin_t_factor, common.sin_t);
    return common.t_negative != cosine ? main - side : main + side;
}

// The last arguments' sines and cosines. The stages take the sine and the cosine of the same
// angle, some of them more than once a pass: the second finds the first one's reduction and
// series, the third its value. An entry per argument's hash; another argument with the same
// hash takes the entry over.
struct SineCosineMemo {
    struct Entry {
        uint64_t argument_bits;  // zero, an argument that never comes here, in an empty entry
        ExtendedBits sine;
        ExtendedBits cosine;
        QuickCommon common;
        bool has_sine;
        bool has_cosine;
        bool has_common;  // false below 2^-10 after the reduction
        QuadrantSigns signs;
    };
    static constexpr int size_bits = 4;
    Entry entries[1 << size_bits];

    Entry& entry_of(uint64_t argument_bits) {
        return entries[(argument_bits * 0x9E3779B97F4A7C15ULL) >> (64 - size_bits)];
    }
};

constinit thread_local SineCosineMemo memo{};

// The reduction and the common part of the quick evaluation into a new entry, for
// 2^-32 <= |x| < 2^53.
void start_entry(double radians, double magnitude, SineCosineMemo::Entry& entry) {
    entry.argument_bits = varnosk::bit_cast<uint64_t>(radians);
    entry.has_sine = false;
    entry.has_cosine = false;
    entry.has_common = false;
    Uint128 r_fixed = 0;
    bool r_negative = false;
    unsigned quadrant = 0;
    if (magnitude < quarter_pi_below) {
        const Decomposed x = decompose(magnitude);
        r_fixed = Uint128{x.significand} << (x.exponent + fraction_bits);
    } else if (magnitude < short_reduction_limit) {
        // r = x - k pi/2 at 2^-115, x exact, k pi/2 within 1 + k 2^-64 units of it (pi/2 to
        // 2^-179, cut): 2^12 units of 2^-127. k is the nearest whole number to x 2/pi, or one
        // off where x 2/pi lies within a rounding of a half, which leaves |r| a hair above pi/4.
        const auto k = static_cast<uint64_t>(magnitude * two_over_pi_double + 0.5);
        const Decomposed x = decompose(magnitude);
        const Uint128 x_115 = Uint128{x.significand} << (x.exponent + 115);
        const Uint128 k_half_pi_115 =
            wide(half_pi_115) * k + high_word(Uint128{half_pi_115_next} * k);
        r_negative = x_115 < k_half_pi_115;
        r_fixed = (r_negative ? k_half_pi_115 - x_115 : x_115 - k_half_pi_115) << 12;
        quadrant = static_cast<unsigned>(k & 3);
    } else {
        // r = f pi/2 within 4 units: the fraction cut to 128 bits (0.8 units after the product),
        // pi/2 (1/4), the product at 2^-128 (2) and its halving (1/2).
        const QuarterTurns turns = quarter_turns(magnitude);
        r_fixed = multiply(turns.high, wide(half_pi_fixed)) >> 1;
        r_negative = turns.negative;
        quadrant = turns.quadrant;
    }
    const auto index = static_cast<unsigned>((r_fixed + (Uint128{1} << 117)) >> 118);
    if (index == 0) {
        return;  // |r| < 2^-10: the 128-bit evaluation's series
    }
    entry.common = quick_common(r_fixed, index);
    entry.has_common = true;
    entry.signs = quadrant_signs(quadrant, r_negative, radians < 0);
}

[[gnu::always_inline]] inline ExtendedBits sine_or_cosine_of(double radians, Function function) {
    const bool cosine = function == Function::cosine;
    const double magnitude = radians < 0 ? -radians : radians;
    if (!(magnitude < reduction_limit) || magnitude < trigonometric_tiny) {
        return accurate_sine_or_cosine_of(radians, function);
    }
    SineCosineMemo::Entry& entry = memo.entry_of(varnosk::bit_cast<uint64_t>(radians));
    if (entry.argument_bits != varnosk::bit_cast<uint64_t>(radians)) {
        start_entry(radians, magnitude, entry);
    } else if (cosine ? entry.has_cosine : entry.has_sine) {
        return cosine ? entry.cosine : entry.sine;
    }
    ExtendedBits& value = cosine ? entry.cosine : entry.sine;
    bool& has_value = cosine ? entry.has_cosine : entry.has_sine;
    if (entry.has_common) {
        // The values lie in [2^-11, 1]: a normalizing shift of at most 11.
        has_value = round_to_extended(
            {quick_value(entry.common, cosine != entry.signs.odd), -fraction_bits, quick_error},
            cosine ? entry.signs.cosine_negative : entry.signs.sine_negative, value);
    }
    if (!has_value) {
        ++slow_evaluation_count;
        value = accurate_sine_or_cosine_of(radians, function);
        has_value = true;
    }
    return value;
}

}  // namespace

}  // namespace crmath

ExtendedBits correctly_rounded_sin(double radians) {
    return crmath::sine_or_cosine_of(radians, crmath::Function::sine);
}

ExtendedBits correctly_rounded_cos(double radians) {
    return crmath::sine_or_cosine_of(radians, crmath::Function::cosine);
}

}  // namespace varnosk::numeric

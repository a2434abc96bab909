// Correctly rounded sine, cosine and arc tangent: a 128-bit fixed-point evaluation with a proven
// error bound, a rounding test, and MPFR for the rare arguments that the test cannot decide.
// numeric/correctly_rounded.md derives the error bounds used below.
#include "numeric/correctly_rounded.hpp"

#include <dlfcn.h>
#include <gmp.h>
#include <mpfr.h>

#include <array>
#include <bit>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "numeric/mpfr_bits.hpp"

namespace varnosk::numeric {

namespace {

__extension__ typedef unsigned __int128 Uint128;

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

thread_local uint64_t slow_evaluation_count = 0;
thread_local uint64_t fallback_count = 0;

enum class Function { sine, cosine, arc_tangent };

// The entry points of MPFR that the exact fallback calls. Where the hardware steps serve the
// rest of the program (the x87 backend), nothing else needs MPFR, and the library is loaded at
// run time, when the first fallback is taken: a run that takes none loads nothing of it.
struct MpfrEntries {
    decltype(&mpfr_get_emin) get_emin;
    decltype(&mpfr_get_emax) get_emax;
    decltype(&mpfr_set_emin) set_emin;
    decltype(&mpfr_set_emax) set_emax;
    decltype(&mpfr_get_emin_min) get_emin_min;
    decltype(&mpfr_get_emax_max) get_emax_max;
    decltype(&mpfr_flags_save) flags_save;
    decltype(&mpfr_flags_restore) flags_restore;
    decltype(&mpfr_init2) init2;
    decltype(&mpfr_clear) clear;
    decltype(&mpfr_set_d) set_d;
    decltype(&mpfr_sin) sin;
    decltype(&mpfr_cos) cos;
    decltype(&mpfr_atan) atan;
    decltype(&mpfr_free_cache) free_cache;
};

#if VARNOSK_MPFR_AT_RUN_TIME

template <class Pointer>
bool resolve(void* library, const char* name, Pointer& entry) {
    entry = reinterpret_cast<Pointer>(::dlsym(library, name));
    return entry != nullptr;
}

const MpfrEntries& mpfr_entries() {
    static const MpfrEntries entries = [] {
        MpfrEntries found{};
        void* const library = ::dlopen("libmpfr.so.6", RTLD_NOW | RTLD_LOCAL);
        const bool complete =
            library != nullptr && resolve(library, "mpfr_get_emin", found.get_emin) &&
            resolve(library, "mpfr_get_emax", found.get_emax) &&
            resolve(library, "mpfr_set_emin", found.set_emin) &&
            resolve(library, "mpfr_set_emax", found.set_emax) &&
            resolve(library, "mpfr_get_emin_min", found.get_emin_min) &&
            resolve(library, "mpfr_get_emax_max", found.get_emax_max) &&
            resolve(library, "mpfr_flags_save", found.flags_save) &&
            resolve(library, "mpfr_flags_restore", found.flags_restore) &&
            resolve(library, "mpfr_init2", found.init2) &&
            resolve(library, "mpfr_clear", found.clear) &&
            resolve(library, "mpfr_set_d", found.set_d) &&
            resolve(library, "mpfr_sin", found.sin) && resolve(library, "mpfr_cos", found.cos) &&
            resolve(library, "mpfr_atan", found.atan) &&
            resolve(library, "mpfr_free_cache", found.free_cache);
        if (!complete) {
            // No value can be given without it, and a wrong one must not be printed.
            std::fprintf(stderr,
                         "varnosk: an exact function value needs GNU MPFR (libmpfr.so.6): %s\n",
                         library == nullptr ? ::dlerror() : "a function is missing");
            std::exit(1);
        }
        return found;
    }();
    return entries;
}

#else

const MpfrEntries& mpfr_entries() {
    static constexpr MpfrEntries entries = {
        &mpfr_get_emin,     &mpfr_get_emax,     &mpfr_set_emin,   &mpfr_set_emax,
        &mpfr_get_emin_min, &mpfr_get_emax_max, &mpfr_flags_save, &mpfr_flags_restore,
        &mpfr_init2,        &mpfr_clear,        &mpfr_set_d,      &mpfr_sin,
        &mpfr_cos,          &mpfr_atan,         &mpfr_free_cache};
    return entries;
}

#endif

// The exact fallback: MPFR at the 64-bit significand in its widest exponent range (which holds
// every argument and result as a normal number), leaving the caller's range and flags as they
// were.
ExtendedBits through_mpfr(Function function, double argument) {
    const MpfrEntries& mpfr = mpfr_entries();
    const mpfr_exp_t caller_emin = mpfr.get_emin();
    const mpfr_exp_t caller_emax = mpfr.get_emax();
    const mpfr_flags_t caller_flags = mpfr.flags_save();
    mpfr.set_emin(mpfr.get_emin_min());
    mpfr.set_emax(mpfr.get_emax_max());
    mpfr_t value;
    mpfr.init2(value, 64);
    mpfr.set_d(value, argument, MPFR_RNDN);
    switch (function) {
        case Function::sine:
            mpfr.sin(value, value, MPFR_RNDN);
            break;
        case Function::cosine:
            mpfr.cos(value, value, MPFR_RNDN);
            break;
        case Function::arc_tangent:
            mpfr.atan(value, value, MPFR_RNDN);
            break;
    }
    // Every result is a normal number, or a positive default not-a-number.
    const ExtendedBits bits = extended_bits_of(
        value, {ExtendedBits::integer_bit | ExtendedBits::quiet_bit, ExtendedBits::exponent_mask});
    mpfr.clear(value);
    // The constants that the functions cache (pi among them) are given back at once: fallbacks
    // are rare, and a thread that ends would otherwise leave its cache behind.
    mpfr.free_cache();
    mpfr.set_emin(caller_emin);
    mpfr.set_emax(caller_emax);
    mpfr.flags_restore(caller_flags, MPFR_FLAGS_ALL);
    return bits;
}

// A positive finite double as its integer significand and power of two.
struct Decomposed {
    uint64_t significand;  // below 2^53, at least 2^52 for normal numbers
    int exponent;          // the value is significand * 2^exponent
};

Decomposed decompose(double magnitude) {
    const auto bits = std::bit_cast<uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0) {
        return {fraction, -1074};
    }
    return {fraction | (uint64_t{1} << 52), biased - 1075};
}

// ---------------------------------------------------------------------------------------------
// Sine and cosine.

// Below this magnitude the sine rounds to the argument itself and the cosine to 1.
constexpr double trigonometric_tiny = 0x1p-32;
// Below pi/4 the argument needs no reduction (this double lies just below pi/4).
constexpr double quarter_pi_below = 0x1.921fb54442d18p-1;
constexpr double reduction_limit = 0x1p53;
// Below this magnitude the quick evaluation reduces by a multiple of pi/2 held to 2^-179.
constexpr double short_reduction_limit = 0x1p12;
constexpr double two_over_pi_double = 0x1.45f306dc9c883p-1;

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
            return {alternating_series<6, 4>(u, cosine_coefficients), -fraction_bits, 8};
        }
        return {multiply(r.magnitude, alternating_series<5, 3>(u, sine_coefficients)), r.exponent,
                128};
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
        return {t_negative ? main + side : main - side, -fraction_bits, 32};
    }
    const Uint128 main = multiply(sin_a, cos_t);
    const Uint128 side = multiply(cos_a, sin_t);
    return {t_negative ? main - side : main + side, -fraction_bits, 32};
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

// sin x or cos x by the 128-bit evaluation, or by MPFR where that cannot decide.
[[gnu::noinline]] ExtendedBits accurate_sine_or_cosine_of(double radians, Function function) {
    const bool cosine = function == Function::cosine;
    const double magnitude = radians < 0 ? -radians : radians;
    if (!(magnitude < reduction_limit)) {
        return through_mpfr(function, radians);  // NaN, infinities and the slow large range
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
            return through_mpfr(function, radians);
        }
        r = *reduced;
    }
    const QuadrantSigns signs = quadrant_signs(r.quadrant, r.negative, radians < 0);
    ExtendedBits rounded;
    if (!round_to_extended(sine_or_cosine(r, cosine != signs.odd),
                           cosine ? signs.cosine_negative : signs.sine_negative, rounded)) {
        ++fallback_count;
        return through_mpfr(function, radians);
    }
    return rounded;
}

// The quick evaluation of both values: 64-bit tails beside a 128-bit head, within quick_error.

constexpr uint64_t multiply_words_high(uint64_t a, uint64_t b) {
    return high_word(Uint128{a} * b);
}

// 2^shift / divisor rounded to nearest.
constexpr uint64_t scaled_reciprocal(int shift, uint64_t divisor) {
    return low_word(((Uint128{1} << shift) + divisor / 2) / divisor);
}

// With u = t^2: 1 - cos t = u (1/2 - u/24 + u^2/720 - ...), the bracket scaled by 2^64, and
// t - sin t = t u (1/6 - u/120 + u^2/5040 - ...), the bracket scaled by 2^66.
constexpr uint64_t versine_half = uint64_t{1} << 63;
constexpr uint64_t versine_24 = scaled_reciprocal(64, 24);
constexpr uint64_t versine_720 = scaled_reciprocal(64, 720);
constexpr uint64_t sine_tail_6 = scaled_reciprocal(66, 6);
constexpr uint64_t sine_tail_120 = scaled_reciprocal(66, 120);
constexpr uint64_t sine_tail_5040 = scaled_reciprocal(66, 5040);

// The bound of both quick values, in units of 2^-127.
constexpr uint64_t quick_error = uint64_t{1} << 46;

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
    entry.argument_bits = std::bit_cast<uint64_t>(radians);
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
    SineCosineMemo::Entry& entry = memo.entry_of(std::bit_cast<uint64_t>(radians));
    if (entry.argument_bits != std::bit_cast<uint64_t>(radians)) {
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

// ---------------------------------------------------------------------------------------------
// Arc tangent.

// Below this magnitude the arc tangent rounds to the argument itself.
constexpr double arc_tangent_tiny = 0x1p-33;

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
    if (residual >> 127 != 0) {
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
                    4096};
        }
        // atan x = atan c + atan((x - c) / (1 + x c)) with c = j/256, |x - c| <= 2^-9.
        const Uint128 x_fixed = Uint128{d.significand} << (d.exponent + fraction_bits);
        const Uint128 c_fixed = Uint128{index} << 119;
        const bool v_negative = x_fixed < c_fixed;
        const Uint128 numerator = v_negative ? c_fixed - x_fixed : x_fixed - c_fixed;
        const Uint128 denominator = one + (x_fixed >> 8) * index;
        const Uint128 atan_v = arc_tangent_series(divide(numerator, denominator));
        const Uint128 atan_c = wide(atan_table[index]);
        return {v_negative ? atan_c - atan_v : atan_c + atan_v, -fraction_bits, 32768};
    }
    const Uint128 half_pi = wide(half_pi_fixed);
    if (x > 0x1p1000) {
        // atan x = pi/2 - 1/x + ..., and 1/x is far below the last place.
        return {half_pi, -fraction_bits, 2};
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
        return {half_pi - atan_v, -fraction_bits, 32768};
    }
    const Uint128 x_scaled = Uint128{d.significand} << 74;  // x 2^-(e + 1), in [1/2, 1)
    const Uint128 c_x_scaled = (x_scaled >> 8) * index;
    const Uint128 one_scaled = Uint128{1} << (126 - e);
    const bool v_negative = one_scaled < c_x_scaled;
    const Uint128 numerator = v_negative ? c_x_scaled - one_scaled : one_scaled - c_x_scaled;
    const Uint128 denominator = x_scaled + (Uint128{index} << (118 - e));
    const Uint128 atan_v = arc_tangent_series(divide(numerator, denominator));
    const Uint128 rest = half_pi - wide(atan_table[index]);
    return {v_negative ? rest + atan_v : rest - atan_v, -fraction_bits, 32768};
}

// The quick evaluation: about 80 good bits from 64-bit fixed-point tails around one 128-bit head
// (numeric/correctly_rounded.md derives its bound). The rare arguments whose rounding it cannot
// decide go on to positive_arc_tangent above.

__extension__ typedef __int128 Int128;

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
        static_cast<Int128>(Uint128{scaled} * reciprocal - (Uint128{1} << 125)) >> 20);
    const Int128 correction = Int128{static_cast<std::int64_t>(reciprocal)} * excess;
    return (Uint128{reciprocal} << 64) - static_cast<Uint128>(correction >> 41);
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
    return std::bit_cast<double>(static_cast<uint64_t>(1023 + power) << 52);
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
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    return std::bit_cast<double>(((bits + (uint64_t{1} << 44)) >> 45) << 45);
#endif
}

[[gnu::always_inline]] inline Approximation grid_arc_tangent(double x, uint64_t bits) {
    const uint64_t grid = (bits + (uint64_t{1} << 44)) >> 45;
    const Uint128 atan_c = wide(atan_grid_table[grid - ((grid_low_bits >> 52) << 7)]);
    const GridBinade& binade = grid_binades[(bits >> 52) - (grid_low_bits >> 52)];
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
    const auto residual_narrow = static_cast<std::int64_t>(static_cast<Int128>(residual) >> 30);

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

    const Uint128 atan_v = (Uint128{w} << 54) - third + (static_cast<Uint128>(Int128{tail}) << 17);
    const Uint128 negative_mask = (Uint128{t_negative} << 64) | t_negative;
    return {atan_c + ((atan_v ^ negative_mask) - negative_mask), -fraction_bits, uint64_t{1} << 36};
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
        return {(Uint128{m} << 64) - ((Uint128{m} * u_series) >> 19), p - 128, uint64_t{1} << 48};
    }
    const Uint128 half_pi = wide(half_pi_fixed);
    if (x > 0x1p1000) {
        return {half_pi, -fraction_bits, 2};
    }
    // x > 512: v = 1/x = (2^125 / x_scaled) 2^-(e + 1) 2^-125, 2^e <= x < 2^(e + 1).
    const int e = d.exponent + 52;
    const uint64_t x_scaled = d.significand << 11;  // x 2^-(e + 1), 64 fraction bits
    const Uint128 atan_v = quick_arc_tangent_series(shift_right(quick_reciprocal(x_scaled), e - 1));
    return {half_pi - atan_v, -fraction_bits, uint64_t{1} << 39};
}

// The second stage: the 128-bit evaluation, then MPFR.
[[gnu::noinline]] ExtendedBits slow_arc_tangent(double value, double magnitude, bool negative) {
    ++slow_evaluation_count;
    ExtendedBits rounded;
    if (!round_to_extended(positive_arc_tangent(magnitude), negative, rounded)) {
        ++fallback_count;
        return through_mpfr(Function::arc_tangent, value);
    }
    return rounded;
}

}  // namespace

ExtendedBits correctly_rounded_sin(double radians) {
    return sine_or_cosine_of(radians, Function::sine);
}

ExtendedBits correctly_rounded_cos(double radians) {
    return sine_or_cosine_of(radians, Function::cosine);
}

ExtendedBits correctly_rounded_atan(double value) {
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (!(magnitude >= arc_tangent_tiny)) {
        return magnitude != magnitude ? through_mpfr(Function::arc_tangent, value) : widen(value);
    }
    ExtendedBits rounded;
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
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

std::uint64_t correctly_rounded_slow_evaluations() {
    return slow_evaluation_count;
}

std::uint64_t correctly_rounded_fallbacks() {
    return fallback_count;
}

}  // namespace varnosk::numeric

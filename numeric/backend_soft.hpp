// The soft backend of the extended value: the x87 80-bit format emulated on GNU MPFR, for the
// machines whose hardware has no such format.
#pragma once

#include <cstdint>

#include "numeric/extended_bits.hpp"

namespace varnosk::numeric {

/// Every operation is MPFR's at a 64-bit significand, rounded to nearest with ties to even once,
/// with the exponent range and the gradual underflow of the x87 format; the sine, cosine and arc
/// tangent are the correctly rounded ones that the x87 backend takes too. Not-a-numbers follow
/// the hardware: an operation with one returns it made quiet; with two, the one with the larger
/// payload (a quiet one before a signalling one; of equal payloads, the positive one).
struct SoftBackend {
    using Raw = ExtendedBits;

    static Raw from_float(float v) { return widen(v); }
    static Raw from_double(double v) { return widen(v); }
    static Raw from_int(std::int32_t v) { return widen(std::int64_t{v}); }
    static Raw from_bits(ExtendedBits bits) { return bits; }
    static ExtendedBits to_bits(Raw v) { return v; }

    static Raw negate(Raw a) {
        a.sign_exponent ^= ExtendedBits::sign_bit;
        return a;
    }
    static Raw add(Raw a, Raw b);
    static Raw subtract(Raw a, Raw b);
    static Raw multiply(Raw a, Raw b);
    static Raw divide(Raw a, Raw b);
    static Raw magnitude(Raw a) {
        a.sign_exponent &= ExtendedBits::exponent_mask;
        return a;
    }

    static bool is_nan(Raw a) { return a.is_nan(); }
    static bool is_infinity(Raw a) { return a.is_infinity(); }
    static bool is_finite(Raw a) { return a.biased_exponent() != ExtendedBits::exponent_mask; }
    static bool is_zero(Raw a) { return a.is_zero(); }
    static bool sign_bit(Raw a) { return a.negative(); }
    static bool less(Raw a, Raw b) { return compare(a, b) < 0; }
    static bool equal(Raw a, Raw b) { return compare(a, b) == 0; }

    static float to_float(Raw a) { return narrow_to_float(a); }
    static double to_double(Raw a) { return narrow_to_double(a); }
    static std::int64_t whole_part(Raw a) { return numeric::whole_part(a); }

    static Raw square_root(Raw a);
    static Raw sine(double a);
    static Raw cosine(double a);
    static Raw arc_tangent(double a);
    /// The decimal "digits e exponent", rounded once; beyond the range, an infinity.
    static Raw from_decimal(const char* text);
};

}  // namespace varnosk::numeric

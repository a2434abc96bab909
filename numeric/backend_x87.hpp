// The x87 backend of the extended value: each step is one operation of the hardware's 80-bit
// format, whose precision control the system leaves at 64 bits and rounding to nearest.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "numeric/correctly_rounded.hpp"
#include "numeric/extended_bits.hpp"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define VARNOSK_HAVE_X87 1
#else
#define VARNOSK_HAVE_X87 0
#endif

#if VARNOSK_HAVE_X87

namespace varnosk::numeric {

/// The x87 control word's precision (bits 8 and 9) and rounding (bits 10 and 11) fields.
inline constexpr std::uint16_t x87_precision_and_rounding = 0x0F00;
/// Those fields as every step needs them: a 64-bit significand, rounding to nearest.
inline constexpr std::uint16_t x87_extended_to_nearest = 0x0300;

[[nodiscard]] inline std::uint16_t x87_control_word() {
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

/// Sets the precision and rounding that every step needs, on the calling thread; the exception
/// masks stay as they are. Linux starts every thread with them, but the Windows x64 convention
/// starts a thread at a 53-bit significand (the C runtime mends the main thread only): every
/// thread that computes calls this first.
inline void use_extended_precision() {
    const std::uint16_t word = static_cast<std::uint16_t>(
        (x87_control_word() & ~x87_precision_and_rounding) | x87_extended_to_nearest);
    asm volatile("fldcw %0" : : "m"(word));
}

struct X87Backend {
    using Raw = long double;

    static constexpr Raw from_float(float v) { return static_cast<Raw>(v); }
    static constexpr Raw from_double(double v) { return static_cast<Raw>(v); }
    static constexpr Raw from_int(std::int32_t v) { return static_cast<Raw>(v); }

    static Raw from_bits(ExtendedBits bits) {
        Raw v = 0.0L;
        std::memcpy(&v, &bits.significand, sizeof bits.significand);
        std::memcpy(reinterpret_cast<unsigned char*>(&v) + sizeof bits.significand,
                    &bits.sign_exponent, sizeof bits.sign_exponent);
        return v;
    }
    static ExtendedBits to_bits(Raw v) {
        ExtendedBits bits;
        std::memcpy(&bits.significand, &v, sizeof bits.significand);
        std::memcpy(&bits.sign_exponent,
                    reinterpret_cast<const unsigned char*>(&v) + sizeof bits.significand,
                    sizeof bits.sign_exponent);
        return bits;
    }

    // The negation goes through memory, so that the compiler cannot fold it into a following
    // addition as a subtraction, which would not set the sign of a not-a-number.
    static Raw negate(Raw a) {
        const volatile Raw negative = -a;
        return negative;
    }
    static Raw add(Raw a, Raw b) { return a + b; }
    static Raw subtract(Raw a, Raw b) { return a - b; }
    static Raw multiply(Raw a, Raw b) { return a * b; }
    static Raw divide(Raw a, Raw b) { return a / b; }
    static Raw magnitude(Raw a) { return std::fabs(a); }

    static bool is_nan(Raw a) { return std::isnan(a); }
    static bool is_infinity(Raw a) { return std::isinf(a); }
    static bool is_finite(Raw a) { return std::isfinite(a); }
    static bool is_zero(Raw a) { return a == 0.0L; }
    static bool sign_bit(Raw a) { return std::signbit(a); }
    static bool less(Raw a, Raw b) { return a < b; }
    static bool equal(Raw a, Raw b) { return a == b; }

    static float to_float(Raw a) { return static_cast<float>(a); }
    static double to_double(Raw a) { return static_cast<double>(a); }
    static std::int64_t whole_part(Raw a) { return static_cast<std::int64_t>(a); }

    static Raw square_root(Raw a) { return sqrtl(a); }
    // The correctly rounded functions, which the soft backend shares: the same bits on both.
    static Raw sine(double a) { return from_bits(correctly_rounded_sin(a)); }
    static Raw cosine(double a) { return from_bits(correctly_rounded_cos(a)); }
    static Raw arc_tangent(double a) { return from_bits(correctly_rounded_atan(a)); }
    /// The decimal "digits e exponent", rounded once; beyond the range, an infinity.
    static Raw from_decimal(const char* text) { return std::strtold(text, nullptr); }
};

}  // namespace varnosk::numeric

#endif

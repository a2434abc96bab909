// An unsigned 128-bit integer for the fixed-point arithmetic of the correctly rounded functions:
// the compiler's own unsigned __int128 where it has one (64-bit targets), a pair of 64-bit words
// elsewhere (32-bit ARM, for one). Abseil's absl::uint128 does the same, but it would bring a
// library for a dozen operators on a path whose speed is the built-in type's anyway; this type
// has only the operations that path uses, all constexpr.
#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>

namespace varnosk::numeric {

/// Two 64-bit words with the wrap-around arithmetic of unsigned __int128. Shifts take counts
/// from 0 to 127, as the built-in type's do.
struct PortableUint128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    constexpr PortableUint128() = default;
    // Implicit, as the built-in type converts from its narrower integers.
    constexpr PortableUint128(std::uint64_t value) : low(value) {}  // NOLINT
    constexpr PortableUint128(std::uint64_t high_word, std::uint64_t low_word)
        : high(high_word), low(low_word) {}

    template <class Integer>
    requires std::is_integral_v<Integer>
    constexpr explicit operator Integer() const { return static_cast<Integer>(low); }

    friend constexpr bool operator==(PortableUint128, PortableUint128) = default;
    // high before low: the order of the members.
    friend constexpr std::strong_ordering operator<=>(PortableUint128, PortableUint128) = default;

    friend constexpr PortableUint128 operator+(PortableUint128 a, PortableUint128 b) {
        const std::uint64_t sum_low = a.low + b.low;
        return {a.high + b.high + (sum_low < a.low ? 1U : 0U), sum_low};
    }
    friend constexpr PortableUint128 operator-(PortableUint128 a, PortableUint128 b) {
        return {a.high - b.high - (a.low < b.low ? 1U : 0U), a.low - b.low};
    }
    friend constexpr PortableUint128 operator*(PortableUint128 a, PortableUint128 b) {
        const PortableUint128 low_low = product(a.low, b.low);
        return {low_low.high + a.high * b.low + a.low * b.high, low_low.low};
    }
    /// Long division, one bit at a time: for constants, which the compiler works out.
    friend constexpr PortableUint128 operator/(PortableUint128 dividend, PortableUint128 divisor) {
        PortableUint128 quotient;
        PortableUint128 remainder;
        for (int bit = 127; bit >= 0; --bit) {
            remainder = (remainder << 1) | ((dividend >> bit).low & 1U);
            quotient = quotient << 1;
            if (remainder >= divisor) {
                remainder = remainder - divisor;
                quotient.low |= 1U;
            }
        }
        return quotient;
    }

    friend constexpr PortableUint128 operator<<(PortableUint128 a, int shift) {
        if (shift == 0) {
            return a;
        }
        if (shift >= 64) {
            return {a.low << (shift - 64), 0};
        }
        return {(a.high << shift) | (a.low >> (64 - shift)), a.low << shift};
    }
    friend constexpr PortableUint128 operator>>(PortableUint128 a, int shift) {
        if (shift == 0) {
            return a;
        }
        if (shift >= 64) {
            return {0, a.high >> (shift - 64)};
        }
        return {a.high >> shift, (a.low >> shift) | (a.high << (64 - shift))};
    }
    template <class Count>
    requires std::is_integral_v<Count>
    friend constexpr PortableUint128 operator<<(PortableUint128 a, Count shift) {
        return a << static_cast<int>(shift);
    }
    template <class Count>
    requires std::is_integral_v<Count>
    friend constexpr PortableUint128 operator>>(PortableUint128 a, Count shift) {
        return a >> static_cast<int>(shift);
    }

    friend constexpr PortableUint128 operator|(PortableUint128 a, PortableUint128 b) {
        return {a.high | b.high, a.low | b.low};
    }
    friend constexpr PortableUint128 operator&(PortableUint128 a, PortableUint128 b) {
        return {a.high & b.high, a.low & b.low};
    }
    friend constexpr PortableUint128 operator^(PortableUint128 a, PortableUint128 b) {
        return {a.high ^ b.high, a.low ^ b.low};
    }
    friend constexpr PortableUint128 operator~(PortableUint128 a) { return {~a.high, ~a.low}; }

    /// The full product of two 64-bit words, from four 32-bit products.
    static constexpr PortableUint128 product(std::uint64_t a, std::uint64_t b) {
        constexpr std::uint64_t half = 0xffffffffU;
        const std::uint64_t low_low = (a & half) * (b & half);
        const std::uint64_t high_low = (a >> 32) * (b & half);
        const std::uint64_t low_high = (a & half) * (b >> 32);
        const std::uint64_t high_high = (a >> 32) * (b >> 32);
        const std::uint64_t middle = (low_low >> 32) + (high_low & half) + (low_high & half);
        return {high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
                (middle << 32) | (low_low & half)};
    }
};

/// The helpers that the built-in type gives through its signed twin, on the portable type.
namespace portable {

/// The full product of two 64-bit words.
constexpr PortableUint128 multiply_words(std::uint64_t a, std::uint64_t b) {
    return PortableUint128::product(a, b);
}
/// A signed word widened to 128 bits of two's complement.
constexpr PortableUint128 sign_extended(std::int64_t value) {
    return {value < 0 ? ~std::uint64_t{0} : 0, static_cast<std::uint64_t>(value)};
}
/// a * b of two signed words, as the 128 bits of its two's complement: the product of the
/// sign-extended operands modulo 2^128.
constexpr PortableUint128 multiply_signed_words(std::int64_t a, std::int64_t b) {
    return sign_extended(a) * sign_extended(b);
}
/// The bits read as a signed number, shifted right with its sign (shift below 128).
constexpr PortableUint128 arithmetic_shift_right(PortableUint128 value, int shift) {
    const PortableUint128 shifted = value >> shift;
    if ((value.high >> 63) == 0 || shift == 0) {
        return shifted;
    }
    return shifted | ~(~PortableUint128{0} >> shift);
}

}  // namespace portable

// VARNOSK_PORTABLE_UINT128 chooses the portable type on a 64-bit target too, for a test of it.
#if defined(__SIZEOF_INT128__) && !defined(VARNOSK_PORTABLE_UINT128)
__extension__ typedef unsigned __int128 Uint128;
__extension__ typedef __int128 BuiltinInt128;

constexpr Uint128 multiply_words(std::uint64_t a, std::uint64_t b) {
    return Uint128{a} * b;
}
constexpr Uint128 sign_extended(std::int64_t value) {
    return static_cast<Uint128>(BuiltinInt128{value});
}
constexpr Uint128 multiply_signed_words(std::int64_t a, std::int64_t b) {
    return static_cast<Uint128>(BuiltinInt128{a} * b);
}
constexpr Uint128 arithmetic_shift_right(Uint128 value, int shift) {
    return static_cast<Uint128>(static_cast<BuiltinInt128>(value) >> shift);
}
#else
using Uint128 = PortableUint128;
using portable::arithmetic_shift_right;
using portable::multiply_signed_words;
using portable::multiply_words;
using portable::sign_extended;
#endif

}  // namespace varnosk::numeric

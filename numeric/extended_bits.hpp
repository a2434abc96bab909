// The bits of an extended-precision value in the x87 80-bit layout, the one exchange format of
// the numeric model's backends.
#pragma once

#include <cstdint>

namespace varnosk::numeric {

/// A 64-bit significand with its integer bit explicit (bit 63), and a sign bit (bit 15) above a
/// 15-bit exponent biased by 16383. An exponent field of 0 holds zeros and subnormals (the
/// value is significand * 2^-16445), 0x7FFF infinities (significand 2^63) and not-a-numbers.
struct ExtendedBits {
    std::uint64_t significand = 0;
    std::uint16_t sign_exponent = 0;

    static constexpr std::uint16_t sign_bit = 0x8000;
    static constexpr std::uint16_t exponent_mask = 0x7FFF;
    static constexpr int exponent_bias = 16383;
    static constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;

    [[nodiscard]] constexpr bool negative() const { return (sign_exponent & sign_bit) != 0; }
    [[nodiscard]] constexpr int biased_exponent() const { return sign_exponent & exponent_mask; }
    [[nodiscard]] constexpr bool is_nan() const {
        return biased_exponent() == exponent_mask && (significand << 1) != 0;
    }
    [[nodiscard]] constexpr bool is_infinity() const {
        return biased_exponent() == exponent_mask && (significand << 1) == 0;
    }
    [[nodiscard]] constexpr bool is_zero() const {
        return significand == 0 && biased_exponent() == 0;
    }

    friend constexpr bool operator==(ExtendedBits, ExtendedBits) = default;
};

/// How a value that lies between two values of a narrower format is rounded.
enum class Rounding { to_nearest_even, toward_zero };

// Exact conversions into the extended format. A not-a-number keeps its sign and the top bits of
// its payload and comes out quiet, as the hardware's loads make it.
[[nodiscard]] ExtendedBits widen(float value);
[[nodiscard]] ExtendedBits widen(double value);
[[nodiscard]] ExtendedBits widen(std::int64_t value);

/// The largest power of ten that the extended format holds exactly (5^27 < 2^64).
inline constexpr int exact_power_of_ten_limit = 27;
/// 10^exponent, exactly, for 0 <= exponent <= exact_power_of_ten_limit.
[[nodiscard]] ExtendedBits exact_power_of_ten(int exponent);

// One rounding to a narrower format, subnormals included; a finite value too large for it
// becomes an infinity (to nearest) or its largest value (toward zero). A not-a-number keeps
// its sign and the top bits of its payload, and comes out quiet.
[[nodiscard]] float narrow_to_float(ExtendedBits value,
                                    Rounding rounding = Rounding::to_nearest_even);
[[nodiscard]] double narrow_to_double(ExtendedBits value);

/// The whole part, cut toward zero, of a value whose magnitude is below 2^63.
[[nodiscard]] std::int64_t whole_part(ExtendedBits value);

/// The order of two values that are not not-a-numbers: -1, 0 or 1. The zeros are equal.
[[nodiscard]] int compare(ExtendedBits a, ExtendedBits b);

}  // namespace varnosk::numeric

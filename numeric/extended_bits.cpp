// Exact widening, single-rounding narrowing and the order of values in the x87 80-bit layout.
#include "numeric/extended_bits.hpp"

#include <algorithm>
#include <bit>
#include <cassert>

#include "numeric/bit_cast.hpp"

namespace varnosk::numeric {

namespace {

// The parameters of an IEEE binary format held in an unsigned integer of its width.
template <class UInt, int Precision, int MaxExponent>
struct Format {
    using Bits = UInt;
    static constexpr int precision = Precision;  // significant bits, the hidden one included
    static constexpr int fraction_bits = Precision - 1;
    static constexpr int max_exponent = MaxExponent;
    static constexpr int min_exponent = 1 - MaxExponent;
    static constexpr int total_bits = static_cast<int>(sizeof(UInt)) * 8;
    static constexpr UInt sign_bit = UInt{1} << (total_bits - 1);
    static constexpr UInt exponent_field = UInt{(UInt{1} << (total_bits - 1 - fraction_bits)) - 1}
                                           << fraction_bits;
    static constexpr UInt fraction_mask = (UInt{1} << fraction_bits) - 1;
    static constexpr UInt quiet_bit = UInt{1} << (fraction_bits - 1);
};

using Binary32 = Format<std::uint32_t, 24, 127>;
using Binary64 = Format<std::uint64_t, 53, 1023>;

constexpr int extended_bias = ExtendedBits::exponent_bias;

ExtendedBits make(bool negative, int biased_exponent, std::uint64_t significand) {
    ExtendedBits bits;
    bits.significand = significand;
    bits.sign_exponent =
        static_cast<std::uint16_t>((negative ? unsigned{ExtendedBits::sign_bit} : 0u) |
                                   static_cast<unsigned>(biased_exponent));
    return bits;
}

// The value significand * 2^scale, exactly, for a significand that is not zero and a scale that
// keeps the value in the normal range of the extended format.
ExtendedBits normalized(bool negative, std::uint64_t significand, int scale) {
    const int shift = std::countl_zero(significand);
    return make(negative, scale - shift + 63 + extended_bias, significand << shift);
}

template <class F>
ExtendedBits widen_binary(typename F::Bits bits) {
    using Bits = typename F::Bits;
    const bool negative = (bits & F::sign_bit) != 0;
    const auto exponent_field = static_cast<int>((bits & F::exponent_field) >> F::fraction_bits);
    const Bits fraction = bits & F::fraction_mask;
    constexpr int all_ones = static_cast<int>(F::exponent_field >> F::fraction_bits);
    constexpr int to_top = 63 - F::fraction_bits;  // moves the fraction under the integer bit
    if (exponent_field == all_ones) {
        if (fraction == 0) {
            return make(negative, ExtendedBits::exponent_mask, ExtendedBits::integer_bit);
        }
        return make(negative, ExtendedBits::exponent_mask,
                    ExtendedBits::integer_bit | ExtendedBits::quiet_bit |
                        (static_cast<std::uint64_t>(fraction) << to_top));
    }
    if (exponent_field == 0) {
        if (fraction == 0) {
            return make(negative, 0, 0);
        }
        return normalized(negative, fraction, F::min_exponent - F::fraction_bits);
    }
    const std::uint64_t significand =
        (static_cast<std::uint64_t>(fraction) | (std::uint64_t{1} << F::fraction_bits)) << to_top;
    return make(negative, exponent_field - F::max_exponent + extended_bias, significand);
}

template <class F>
typename F::Bits narrow_binary(ExtendedBits value, Rounding rounding) {
    using Bits = typename F::Bits;
    const Bits sign = value.negative() ? F::sign_bit : Bits{0};
    if (value.is_nan()) {
        const auto payload = static_cast<Bits>((value.significand << 1) >> (64 - F::fraction_bits));
        return sign | F::exponent_field | F::quiet_bit | payload;
    }
    if (value.is_infinity()) {
        return sign | F::exponent_field;
    }
    if (value.significand == 0) {
        return sign;
    }
    // value = significand * 2^(exponent - 63), significand in [2^63, 2^64).
    const int shift_to_top = std::countl_zero(value.significand);
    const std::uint64_t significand = value.significand << shift_to_top;
    const int exponent = std::max(value.biased_exponent(), 1) - extended_bias - shift_to_top;
    if (exponent > F::max_exponent) {
        return rounding == Rounding::toward_zero
                   ? sign | (F::exponent_field - (Bits{1} << F::fraction_bits)) | F::fraction_mask
                   : sign | F::exponent_field;
    }
    // The bits that the narrower format keeps: all of its precision, or fewer in its subnormals.
    const int kept_bits = exponent >= F::min_exponent
                              ? F::precision
                              : exponent - (F::min_exponent - F::fraction_bits) + 1;
    std::uint64_t kept = 0;
    std::uint64_t rest = 0;  // the bits cut off, left-aligned: 2^63 is one half of a unit
    if (kept_bits > 0) {
        kept = significand >> (64 - kept_bits);
        rest = significand << kept_bits;
    } else if (kept_bits == 0) {
        rest = significand;
    } else {
        rest = 1;  // below a quarter of a unit: only its presence counts
    }
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    if (rounding == Rounding::to_nearest_even &&
        (rest > half || (rest == half && (kept & 1) != 0))) {
        ++kept;  // a carry out of the significand moves the exponent up, as the sum below does
    }
    if (exponent >= F::min_exponent) {
        const auto biased = static_cast<Bits>(exponent + F::max_exponent);
        return sign | ((biased << F::fraction_bits) + static_cast<Bits>(kept) -
                       (Bits{1} << F::fraction_bits));
    }
    return sign | static_cast<Bits>(kept);
}

}  // namespace

ExtendedBits widen(float value) {
    return widen_binary<Binary32>(varnosk::bit_cast<std::uint32_t>(value));
}

ExtendedBits widen(double value) {
    return widen_binary<Binary64>(varnosk::bit_cast<std::uint64_t>(value));
}

ExtendedBits widen(std::int64_t value) {
    if (value == 0) {
        return make(false, 0, 0);
    }
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    return normalized(negative, magnitude, 0);
}

ExtendedBits exact_power_of_ten(int exponent) {
    assert(exponent >= 0 && exponent <= exact_power_of_ten_limit);
    std::int64_t power_of_five = 1;
    for (int k = 0; k < exponent; ++k) {
        power_of_five *= 5;
    }
    ExtendedBits power = widen(power_of_five);
    power.sign_exponent = static_cast<std::uint16_t>(power.sign_exponent + exponent);  // times 2^k
    return power;
}

float narrow_to_float(ExtendedBits value, Rounding rounding) {
    return varnosk::bit_cast<float>(narrow_binary<Binary32>(value, rounding));
}

double narrow_to_double(ExtendedBits value) {
    return varnosk::bit_cast<double>(narrow_binary<Binary64>(value, Rounding::to_nearest_even));
}

std::int64_t whole_part(ExtendedBits value) {
    assert(!value.is_nan() && !value.is_infinity());
    const int exponent = value.biased_exponent() - extended_bias;
    if (value.biased_exponent() == 0 || exponent < 0) {
        return 0;
    }
    assert(exponent < 63);
    const auto magnitude = static_cast<std::int64_t>(value.significand >> (63 - exponent));
    return value.negative() ? -magnitude : magnitude;
}

int compare(ExtendedBits a, ExtendedBits b) {
    assert(!a.is_nan() && !b.is_nan());
    if (a.is_zero() && b.is_zero()) {
        return 0;
    }
    // Sign and magnitude: exponent first, then the significand, which has its integer bit.
    const auto magnitude_order = [](ExtendedBits x, ExtendedBits y) {
        if (x.biased_exponent() != y.biased_exponent()) {
            return x.biased_exponent() < y.biased_exponent() ? -1 : 1;
        }
        if (x.significand != y.significand) {
            return x.significand < y.significand ? -1 : 1;
        }
        return 0;
    };
    if (a.negative() != b.negative()) {
        return a.negative() ? -1 : 1;
    }
    const int order = magnitude_order(a, b);
    return a.negative() ? -order : order;
}

}  // namespace varnosk::numeric

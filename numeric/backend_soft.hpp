// The soft backend of the extended value: the x87 80-bit format emulated on 64-bit and 128-bit
// integers, for the machines whose hardware has no such format.
#pragma once

#include <cstdint>

#include "numeric/bit_cast.hpp"
#include "numeric/extended_bits.hpp"

namespace varnosk::numeric {

/// The exception flags that a soft step raises, at the places the x87 status word has them.
namespace soft_flags {
inline constexpr unsigned invalid = 0x01;
inline constexpr unsigned division_by_zero = 0x04;
inline constexpr unsigned overflow = 0x08;
inline constexpr unsigned underflow = 0x10;
inline constexpr unsigned inexact = 0x20;
inline constexpr unsigned all = invalid | division_by_zero | overflow | underflow | inexact;
}  // namespace soft_flags

/// Every step is the hardware's at a 64-bit significand: the exact result rounded once to
/// nearest with ties to even, a subnormal result once at the subnormal's precision, a result
/// beyond the range an infinity; the sine, cosine and arc tangent are the correctly rounded
/// ones that the x87 backend takes too. Not-a-numbers follow the hardware: an operation with
/// one returns it made quiet; with two, the one with the larger payload (a quiet one before a
/// signalling one; of equal payloads, the positive one); an invalid operation gives the
/// negative quiet one without payload. Encodings that the hardware refuses as operands
/// (unnormals, pseudo-infinities) are taken by their value: no step makes them.
struct SoftBackend {
    using Raw = ExtendedBits;

    // The conversions take the common case, a normal number of the narrower format, here in
    // the caller (a stored value enters almost every step); widen and the narrowings take the
    // rest.
    static Raw from_float(float v) {
        return widened<std::uint32_t, 23, 127>(varnosk::bit_cast<std::uint32_t>(v),
                                               [v] { return widen(v); });
    }
    static Raw from_double(double v) {
        return widened<std::uint64_t, 52, 1023>(varnosk::bit_cast<std::uint64_t>(v),
                                                [v] { return widen(v); });
    }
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

    // The same steps, with the exception flags (soft_flags) that each raises ORed into flags:
    // invalid, division by zero, overflow, underflow (a tiny result, after rounding, that is
    // inexact) and inexact, as the x87 raises them with every exception masked.
    static Raw add(Raw a, Raw b, unsigned& flags);
    static Raw subtract(Raw a, Raw b, unsigned& flags);
    static Raw multiply(Raw a, Raw b, unsigned& flags);
    static Raw divide(Raw a, Raw b, unsigned& flags);
    static Raw square_root(Raw a, unsigned& flags);

    static bool is_nan(Raw a) { return a.is_nan(); }
    static bool is_infinity(Raw a) { return a.is_infinity(); }
    static bool is_finite(Raw a) { return a.biased_exponent() != ExtendedBits::exponent_mask; }
    static bool is_zero(Raw a) { return a.is_zero(); }
    static bool sign_bit(Raw a) { return a.negative(); }
    // The order of compare, here in the caller: sign, then exponent, then significand; the
    // zeros are equal.
    static bool less(Raw a, Raw b) {
        if (a.negative() != b.negative()) {
            return a.negative() && !(a.is_zero() && b.is_zero());
        }
        return a.negative() ? magnitude_less(b, a) : magnitude_less(a, b);
    }
    static bool equal(Raw a, Raw b) { return a == b || (a.is_zero() && b.is_zero()); }

    static float to_float(Raw a) {
        return varnosk::bit_cast<float>(narrowed<std::uint32_t, 23, 127>(
            a, [a] { return varnosk::bit_cast<std::uint32_t>(narrow_to_float(a)); }));
    }
    static double to_double(Raw a) {
        return varnosk::bit_cast<double>(narrowed<std::uint64_t, 52, 1023>(
            a, [a] { return varnosk::bit_cast<std::uint64_t>(narrow_to_double(a)); }));
    }
    static std::int64_t whole_part(Raw a) { return numeric::whole_part(a); }

    static Raw square_root(Raw a);
    static Raw sine(double a);
    static Raw cosine(double a);
    static Raw arc_tangent(double a);
    /// The decimal "[sign]digits[.digits][e[sign]exponent]", rounded once; beyond the range, an
    /// infinity.
    /// Up to decimal_digit_limit significant digits are exact; further ones count only as a tail
    /// that is not zero.
    static Raw from_decimal(const char* text);
    static constexpr int decimal_digit_limit = 64;

  private:
    static bool magnitude_less(Raw a, Raw b) {
        return a.biased_exponent() < b.biased_exponent() ||
               (a.biased_exponent() == b.biased_exponent() && a.significand < b.significand);
    }
    // A binary format of fraction_bits below its hidden bit and exponents up to max_exponent.
    template <class Bits, int fraction_bits, int max_exponent, class Otherwise>
    static Raw widened(Bits bits, Otherwise otherwise) {
        constexpr int all_ones = 2 * max_exponent + 1;
        const auto field = static_cast<int>((bits >> fraction_bits) & Bits{all_ones});
        if (static_cast<unsigned>(field - 1) >= unsigned{all_ones - 1}) [[unlikely]] {
            return otherwise();  // zeros, subnormals, infinities, not-a-numbers
        }
        const std::uint64_t fraction =
            static_cast<std::uint64_t>(bits) & ((std::uint64_t{1} << fraction_bits) - 1);
        ExtendedBits result;
        result.significand = (fraction << (63 - fraction_bits)) | ExtendedBits::integer_bit;
        result.sign_exponent = static_cast<std::uint16_t>(
            ((bits >> (8 * sizeof(Bits) - 1)) != 0 ? unsigned{ExtendedBits::sign_bit} : 0u) |
            static_cast<unsigned>(field - max_exponent + ExtendedBits::exponent_bias));
        return result;
    }
    // Rounded to nearest with ties to even, a carry out of the significand moving the exponent
    // up (to the infinity at the top).
    template <class Bits, int fraction_bits, int max_exponent, class Otherwise>
    static Bits narrowed(Raw a, Otherwise otherwise) {
        const int field = a.biased_exponent() - ExtendedBits::exponent_bias + max_exponent;
        if (static_cast<unsigned>(field - 1) >= unsigned{2 * max_exponent} ||
            (a.significand & ExtendedBits::integer_bit) == 0) [[unlikely]] {
            return otherwise();  // zeros, subnormals, infinities, not-a-numbers, the ranges' ends
        }
        constexpr int cut_bits = 63 - fraction_bits;
        constexpr std::uint64_t half = std::uint64_t{1} << (cut_bits - 1);
        std::uint64_t kept = a.significand >> cut_bits;
        const std::uint64_t rest = a.significand & ((half << 1) - 1);
        kept += static_cast<std::uint64_t>(rest > half) |
                (static_cast<std::uint64_t>(rest == half) & kept & 1);
        const Bits sign = a.negative() ? Bits{1} << (8 * sizeof(Bits) - 1) : Bits{0};
        return sign | ((static_cast<Bits>(field) << fraction_bits) + static_cast<Bits>(kept) -
                       (Bits{1} << fraction_bits));
    }
};

}  // namespace varnosk::numeric

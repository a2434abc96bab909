// A 64-bit MPFR number in the x87 80-bit layout, for the judges of the tests and the benchmarks.
// Only MPFR's accessor macros are used.
#pragma once

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>

#include "numeric/extended_bits.hpp"

namespace varnosk::numeric {

// A 64-bit significand fills one limb of a 64-bit GMP, two of a 32-bit one (32-bit ARM).
static_assert(GMP_NAIL_BITS == 0 && 64 % GMP_NUMB_BITS == 0, "limbs that tile 64 bits");
constexpr int significand_limbs = 64 / GMP_NUMB_BITS;

/// The 64-bit significand kept in MPFR's limbs, least significant limb first: by their order of
/// significance, not by bytes, so the same on every byte order.
[[nodiscard]] inline std::uint64_t significand_of_limbs(const mp_limb_t* limbs) {
    std::uint64_t significand = 0;
    for (int limb = 0; limb < significand_limbs; ++limb) {
        significand |= std::uint64_t{limbs[limb]} << (limb * GMP_NUMB_BITS);
    }
    return significand;
}

inline void set_significand_limbs(std::uint64_t significand, mp_limb_t* limbs) {
    for (int limb = 0; limb < significand_limbs; ++limb) {
        limbs[limb] = static_cast<mp_limb_t>(significand >> (limb * GMP_NUMB_BITS));
    }
}

/// The bits of a number of 64-bit precision whose exponent lies in the extended range; below the
/// smallest normal value (2^-16382) it must have been subnormalized. MPFR keeps no payload or
/// sign for a not-a-number, so every one gives the not-a-number named.
[[nodiscard]] inline ExtendedBits extended_bits_of(mpfr_srcptr value, ExtendedBits not_a_number) {
    constexpr mpfr_exp_t normal_emin = -16381;  // 2^-16382 in MPFR's [1/2, 1) convention
    if (mpfr_nan_p(value)) {
        return not_a_number;
    }
    ExtendedBits bits;
    bits.sign_exponent = mpfr_signbit(value) ? ExtendedBits::sign_bit : std::uint16_t{0};
    if (mpfr_inf_p(value)) {
        bits.sign_exponent |= ExtendedBits::exponent_mask;
        bits.significand = ExtendedBits::integer_bit;
    } else if (!mpfr_zero_p(value)) {
        const mpfr_exp_t exponent = mpfr_get_exp(value);
        const std::uint64_t significand =
            significand_of_limbs(static_cast<const mp_limb_t*>(mpfr_custom_get_significand(value)));
        if (exponent >= normal_emin) {
            bits.sign_exponent |=
                static_cast<std::uint16_t>(exponent + ExtendedBits::exponent_bias - 1);
            bits.significand = significand;
        } else {
            bits.significand = significand >> (normal_emin - exponent);  // zeros shifted out
        }
    }
    return bits;
}

}  // namespace varnosk::numeric

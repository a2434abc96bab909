// The soft backend's steps as they were taken before its own integer arithmetic: GNU MPFR at a
// 64-bit significand with the extended format's exponent range, a step taken again for gradual
// underflow. Kept for the benchmarks, which time each integer step beside the MPFR one.
#pragma once

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>

#include "numeric/extended_bits.hpp"
#include "numeric/mpfr_bits.hpp"

namespace varnosk::bench::mpfr_steps {

using numeric::extended_bits_of;
using numeric::ExtendedBits;
using numeric::set_significand_limbs;
using numeric::significand_limbs;
using numeric::widen;

constexpr mpfr_prec_t extended_precision = 64;
// MPFR's exponents count a significand in [1/2, 1): the smallest subnormal 2^-16445 has the
// exponent -16444, the largest finite value lies below 2^16384, the smallest normal one is
// 2^-16382.
constexpr mpfr_exp_t extended_emin = -16444;
constexpr mpfr_exp_t extended_emax = 16384;
constexpr mpfr_exp_t normal_emin = -16381;
constexpr int extended_bias = numeric::ExtendedBits::exponent_bias;

// A 64-bit MPFR number whose limbs are its own member: no allocation per step.
class Number {
  public:
    Number() {
        mpfr_custom_init(limbs_, extended_precision);
        mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, extended_precision, limbs_);
    }
    explicit Number(ExtendedBits bits) {
        const int sign = bits.negative() ? -1 : 1;
        if (bits.is_infinity()) {
            mpfr_custom_init_set(value_, sign * MPFR_INF_KIND, 0, extended_precision, limbs_);
        } else if (bits.significand == 0) {
            mpfr_custom_init_set(value_, sign * MPFR_ZERO_KIND, 0, extended_precision, limbs_);
        } else {
            // Normal: significand * 2^(E - 16383 - 63); a subnormal counts from E = 1.
            const int shift = std::countl_zero(bits.significand);
            set_significand_limbs(bits.significand << shift, limbs_);
            const mpfr_exp_t exponent =
                std::max(bits.biased_exponent(), 1) - extended_bias + 1 - shift;
            mpfr_custom_init_set(value_, sign * MPFR_REGULAR_KIND, exponent, extended_precision,
                                 limbs_);
        }
    }
    explicit Number(double value) : Number(widen(value)) {}
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;

    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }

    // The hardware's default not-a-number stands for MPFR's: negative, quiet, no payload.
    [[nodiscard]] ExtendedBits bits() const {
        return extended_bits_of(value_, {ExtendedBits::integer_bit | ExtendedBits::quiet_bit,
                                         ExtendedBits::sign_bit | ExtendedBits::exponent_mask});
    }

    // True when the value lies outside the extended format's normal range, where the step has
    // to be taken again under that range for the overflow or the gradual underflow.
    [[nodiscard]] bool outside_normal_range() const {
        if (!mpfr_regular_p(value_)) {
            return false;
        }
        const mpfr_exp_t exponent = mpfr_get_exp(value_);
        return exponent < normal_emin || exponent > extended_emax;
    }

  private:
    mp_limb_t limbs_[significand_limbs] = {};
    mpfr_t value_;
};

// MPFR's exponent range narrowed to the extended format's while a step is taken again.
class ExtendedRange {
  public:
    ExtendedRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(extended_emin);
        mpfr_set_emax(extended_emax);
    }
    ~ExtendedRange() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    ExtendedRange(const ExtendedRange&) = delete;
    ExtendedRange& operator=(const ExtendedRange&) = delete;

  private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
};

// Rounds a step once to 64 bits in MPFR's wide range, and again under the extended range only
// when the result lies outside its normal part: the common case costs one MPFR call.
template <class Step>
ExtendedBits rounded(Step step) {
    Number result;
    step(result.get());
    if (result.outside_normal_range()) {
        const ExtendedRange range;
        const int ternary = step(result.get());
        mpfr_subnormalize(result.get(), ternary, MPFR_RNDN);
    }
    return result.bits();
}

inline ExtendedBits quiet(ExtendedBits a) {
    a.significand |= ExtendedBits::quiet_bit;
    return a;
}

inline bool is_quiet(ExtendedBits a) {
    return (a.significand & ExtendedBits::quiet_bit) != 0;
}

// The not-a-number that an operation with at least one not-a-number operand gives.
inline ExtendedBits propagated(ExtendedBits a, ExtendedBits b) {
    if (!b.is_nan()) {
        return quiet(a);
    }
    if (!a.is_nan()) {
        return quiet(b);
    }
    if (is_quiet(a) != is_quiet(b)) {
        return is_quiet(a) ? a : b;
    }
    if (a.significand != b.significand) {
        return quiet(a.significand > b.significand ? a : b);
    }
    return quiet(a.negative() ? b : a);
}

template <int (*operation)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t)>
ExtendedBits binary(ExtendedBits a, ExtendedBits b) {
    if (a.is_nan() || b.is_nan()) {
        return propagated(a, b);
    }
    const Number x(a);
    const Number y(b);
    return rounded([&](mpfr_ptr r) { return operation(r, x.get(), y.get(), MPFR_RNDN); });
}

inline ExtendedBits add(ExtendedBits a, ExtendedBits b) {
    return binary<mpfr_add>(a, b);
}
inline ExtendedBits subtract(ExtendedBits a, ExtendedBits b) {
    return binary<mpfr_sub>(a, b);
}
inline ExtendedBits multiply(ExtendedBits a, ExtendedBits b) {
    return binary<mpfr_mul>(a, b);
}
inline ExtendedBits divide(ExtendedBits a, ExtendedBits b) {
    return binary<mpfr_div>(a, b);
}
inline ExtendedBits square_root(ExtendedBits a) {
    if (a.is_nan()) {
        return quiet(a);
    }
    const Number x(a);
    return rounded([&](mpfr_ptr r) { return mpfr_sqrt(r, x.get(), MPFR_RNDN); });
}
inline ExtendedBits from_decimal(const char* text) {
    return rounded([&](mpfr_ptr r) { return mpfr_strtofr(r, text, nullptr, 10, MPFR_RNDN); });
}

}  // namespace varnosk::bench::mpfr_steps

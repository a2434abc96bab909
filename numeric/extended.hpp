// The numeric model's two value types: the stored 32-bit real and the extended-precision step.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/backend_soft.hpp"
#include "numeric/backend_x87.hpp"
#include "numeric/bit_cast.hpp"
#include "numeric/extended_bits.hpp"
#include "numeric/faults.hpp"

namespace varnosk::numeric {

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24);
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53);

/// A real as the dialogue stores it: a 32-bit float, rounded once when it was stored.
///
/// It has no arithmetic of its own, so two stored values cannot be combined in float by
/// accident: every step starts from an Extended.
class Real32 {
  public:
    constexpr Real32() = default;
    constexpr explicit Real32(float v) : v_(v) {}

    [[nodiscard]] constexpr float value() const { return v_; }
    /// The value widened exactly, as the "%f" conversions take it.
    [[nodiscard]] constexpr double widened() const { return static_cast<double>(v_); }
    [[nodiscard]] constexpr std::uint32_t bits() const {
        return varnosk::bit_cast<std::uint32_t>(v_);
    }

  private:
    float v_ = 0.0f;
};

/// One step of the numeric model, held with a 64-bit significand, rounded to nearest, on one of
/// the two backends (the x87 hardware or its emulation on integers), which give the same bits.
///
/// Stored values, typed constants (32-bit or 64-bit) and 16- or 32-bit integers enter exactly;
/// nothing else converts. Operations that have no result in the model (zero over zero, infinity
/// minus infinity, zero times infinity, infinity over infinity, a finite number over zero, a
/// result beyond the extended range, a comparison with a not-a-number) raise ArithmeticFault.
/// Not-a-numbers pass through the other operations silently, sign and all.
template <class Backend>
class BasicExtended {
  public:
    using Raw = typename Backend::Raw;

    BasicExtended(Real32 v) : BasicExtended(v.value()) {}        // NOLINT: a stored field
    BasicExtended(float v) : v_(Backend::from_float(v)) {}       // NOLINT: a 32-bit constant
    BasicExtended(double v) : v_(Backend::from_double(v)) {}     // NOLINT: a 64-bit constant
    BasicExtended(std::int16_t v) : v_(Backend::from_int(v)) {}  // NOLINT: a menu answer, zone
    BasicExtended(std::int32_t v) : v_(Backend::from_int(v)) {}  // NOLINT: a 32-bit term
    template <class T>
    BasicExtended(T) = delete;  // no other type enters a step

    /// The value of the x87 80-bit layout, exactly.
    [[nodiscard]] static BasicExtended from_bits(ExtendedBits bits) {
        return BasicExtended(Backend::from_bits(bits));
    }
    [[nodiscard]] ExtendedBits bits() const { return Backend::to_bits(v_); }
    /// A decimal number "DIGITSeEXPONENT" rounded once to 64 significant bits; an infinity
    /// beyond the extended range, zero or a subnormal below it.
    [[nodiscard]] static BasicExtended from_decimal(const char* text) {
        return BasicExtended(Backend::from_decimal(text));
    }
    /// digits * 10^power_of_ten, as from_decimal gives it, for 0 < digits < 2^63 and
    /// |power_of_ten| <= exact_power_of_ten_limit: both factors are exact extended values, so
    /// their one rounded product or quotient is the decimal rounded once.
    [[nodiscard]] static BasicExtended from_decimal_parts(std::int64_t digits, int power_of_ten) {
        const BasicExtended integer = from_bits(widen(digits));
        const BasicExtended power =
            from_bits(exact_power_of_ten(power_of_ten < 0 ? -power_of_ten : power_of_ten));
        return power_of_ten < 0 ? integer / power : integer * power;
    }
    [[nodiscard]] static BasicExtended infinity() {
        return BasicExtended(std::numeric_limits<float>::infinity());
    }
    /// The positive quiet not-a-number without payload.
    [[nodiscard]] static BasicExtended quiet_nan() {
        return BasicExtended(std::numeric_limits<float>::quiet_NaN());
    }

    [[nodiscard]] bool is_nan() const { return Backend::is_nan(v_); }
    [[nodiscard]] bool is_infinity() const { return Backend::is_infinity(v_); }
    [[nodiscard]] bool is_finite() const { return Backend::is_finite(v_); }
    /// +0 or -0.
    [[nodiscard]] bool is_zero() const { return Backend::is_zero(v_); }
    [[nodiscard]] bool sign_bit() const { return Backend::sign_bit(v_); }
    /// The backend's own value, for the numeric model's conversions and functions.
    [[nodiscard]] Raw raw() const { return v_; }
    [[nodiscard]] static BasicExtended from_raw(Raw v) { return BasicExtended(v); }

    // The negation is a step of its own: folded into a following addition as a subtraction, it
    // would no longer set the sign of a not-a-number ("-NAN" would print as "+NAN").
    friend BasicExtended operator-(BasicExtended a) { return BasicExtended(Backend::negate(a.v_)); }
    /// The magnitude: the sign cleared, exactly.
    friend BasicExtended abs(BasicExtended a) { return BasicExtended(Backend::magnitude(a.v_)); }

    friend BasicExtended operator+(BasicExtended a, BasicExtended b) {
        return checked(a.v_, b.v_, Backend::add(a.v_, b.v_));
    }
    friend BasicExtended operator-(BasicExtended a, BasicExtended b) {
        return checked(a.v_, b.v_, Backend::subtract(a.v_, b.v_));
    }
    friend BasicExtended operator*(BasicExtended a, BasicExtended b) {
        return checked(a.v_, b.v_, Backend::multiply(a.v_, b.v_));
    }
    friend BasicExtended operator/(BasicExtended a, BasicExtended b) {
        if (Backend::is_zero(b.v_) && Backend::is_finite(a.v_) && !Backend::is_zero(a.v_)) {
            raise_fault(FaultKind::division_by_zero);
        }
        return checked(a.v_, b.v_, Backend::divide(a.v_, b.v_));
    }

    friend bool operator<(BasicExtended a, BasicExtended b) {
        require_ordered(a, b);
        return Backend::less(a.v_, b.v_);
    }
    friend bool operator>(BasicExtended a, BasicExtended b) {
        require_ordered(a, b);
        return Backend::less(b.v_, a.v_);
    }
    friend bool operator<=(BasicExtended a, BasicExtended b) {
        require_ordered(a, b);
        return !Backend::less(b.v_, a.v_);
    }
    friend bool operator>=(BasicExtended a, BasicExtended b) {
        require_ordered(a, b);
        return !Backend::less(a.v_, b.v_);
    }
    friend bool operator==(BasicExtended a, BasicExtended b) {
        require_ordered(a, b);
        return Backend::equal(a.v_, b.v_);
    }
    friend bool operator!=(BasicExtended a, BasicExtended b) {
        require_ordered(a, b);
        return !Backend::equal(a.v_, b.v_);
    }

  private:
    explicit BasicExtended(Raw v) : v_(v) {}

    // The result of a binary operation, or the fault it stands for: a not-a-number made from
    // numbers is an invalid operation, an infinity made from finite numbers an overflow.
    static BasicExtended checked(Raw a, Raw b, Raw result) {
        if (Backend::is_nan(result) && !Backend::is_nan(a) && !Backend::is_nan(b)) {
            raise_fault(FaultKind::invalid_operation);
        }
        if (Backend::is_infinity(result) && Backend::is_finite(a) && Backend::is_finite(b)) {
            raise_fault(FaultKind::overflow);
        }
        return BasicExtended(result);
    }
    // A comparison with a not-a-number is an invalid operation.
    static void require_ordered(BasicExtended a, BasicExtended b) {
        if (Backend::is_nan(a.v_) || Backend::is_nan(b.v_)) {
            raise_fault(FaultKind::invalid_operation);
        }
    }

    Raw v_;
};

#if !defined(VARNOSK_EXTENDED_X87)
#define VARNOSK_EXTENDED_X87 VARNOSK_HAVE_X87
#endif
#if VARNOSK_EXTENDED_X87 && !VARNOSK_HAVE_X87
#error "the x87 backend needs a long double in the x87 extended format"
#endif

#if VARNOSK_EXTENDED_X87
using SelectedBackend = X87Backend;
#else
using SelectedBackend = SoftBackend;
#endif

/// The extended step of this build.
using Extended = BasicExtended<SelectedBackend>;

/// Readies the calling thread for the steps of this build: on the x87 backend, the hardware's
/// precision and rounding (use_extended_precision). Every thread that computes calls it first.
inline void prepare_computing_thread() {
#if VARNOSK_EXTENDED_X87
    use_extended_precision();
#endif
}

/// Rounds a step once, to the nearest 32-bit float, ties to even.
///
/// A finite value that rounds above the largest 32-bit float is an overflow; an infinity stays
/// an infinity and a not-a-number keeps its sign.
template <class Backend>
[[nodiscard]] Real32 store(BasicExtended<Backend> step) {
    const float stored = Backend::to_float(step.raw());  // one rounding, from 64 significant bits
    if (std::isinf(stored) && step.is_finite()) {
        raise_fault(FaultKind::overflow);
    }
    return Real32(stored);
}

/// Rounds a step once, toward zero, to a 32-bit float: a finite value beyond the float range
/// gives the largest float of its sign.
template <class Backend>
[[nodiscard]] Real32 store_toward_zero(BasicExtended<Backend> step) {
    return Real32(narrow_to_float(step.bits(), Rounding::toward_zero));
}

/// Rounds a step to a 64-bit real, the width in which a mathematical function takes it.
template <class Backend>
[[nodiscard]] double argument64(BasicExtended<Backend> step) {
    return Backend::to_double(step.raw());
}

// The same for the step of this build, which a stored value converts to.
[[nodiscard]] inline Real32 store(Extended step) {
    return store<SelectedBackend>(step);
}
[[nodiscard]] inline double argument64(Extended step) {
    return argument64<SelectedBackend>(step);
}

}  // namespace varnosk::numeric

// The numeric model's two value types: the stored 32-bit real and the extended-precision step.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/faults.hpp"

namespace varnosk::numeric {

static_assert(std::numeric_limits<long double>::digits == 64,
              "every step needs the 64-bit significand of the x87 extended format");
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
    [[nodiscard]] constexpr std::uint32_t bits() const { return std::bit_cast<std::uint32_t>(v_); }

  private:
    float v_ = 0.0f;
};

/// One step of the numeric model, held with a 64-bit significand, rounded to nearest.
///
/// Stored values, typed constants (32-bit or 64-bit) and 16- or 32-bit integers enter exactly;
/// nothing else converts. Operations that have no result in the model (zero over zero, infinity
/// minus infinity, zero times infinity, infinity over infinity, a finite number over zero, a
/// result beyond the extended range, a comparison with a not-a-number) raise ArithmeticFault.
/// Not-a-numbers pass through the other operations silently, sign and all.
class Extended {
  public:
    constexpr Extended(Real32 v) : Extended(v.value()) {}              // NOLINT: a stored field
    constexpr Extended(float v) : v_(static_cast<long double>(v)) {}   // NOLINT: a 32-bit constant
    constexpr Extended(double v) : v_(static_cast<long double>(v)) {}  // NOLINT: a 64-bit constant
    constexpr Extended(std::int16_t v) : v_(v) {}  // NOLINT: a menu answer, zone or term
    constexpr Extended(std::int32_t v) : v_(v) {}  // NOLINT: a 32-bit term
    constexpr explicit Extended(long double v) : v_(v) {}
    template <class T>
    Extended(T) = delete;  // no other type enters a step

    [[nodiscard]] constexpr long double value() const { return v_; }

    // The negation is a step of its own: folded into a following addition as a subtraction, it
    // would no longer set the sign of a not-a-number ("-NAN" would print as "+NAN").
    friend Extended operator-(Extended a) {
        const volatile long double negative = -a.v_;
        return Extended(negative);
    }

    friend Extended operator+(Extended a, Extended b) { return checked(a.v_, b.v_, a.v_ + b.v_); }
    friend Extended operator-(Extended a, Extended b) { return checked(a.v_, b.v_, a.v_ - b.v_); }
    friend Extended operator*(Extended a, Extended b) { return checked(a.v_, b.v_, a.v_ * b.v_); }
    friend Extended operator/(Extended a, Extended b) {
        if (b.v_ == 0.0L && std::isfinite(a.v_) && a.v_ != 0.0L) {
            raise_fault(FaultKind::division_by_zero);
        }
        return checked(a.v_, b.v_, a.v_ / b.v_);
    }

    friend bool operator<(Extended a, Extended b) {
        require_ordered(a, b);
        return a.v_ < b.v_;
    }
    friend bool operator>(Extended a, Extended b) {
        require_ordered(a, b);
        return a.v_ > b.v_;
    }
    friend bool operator<=(Extended a, Extended b) {
        require_ordered(a, b);
        return a.v_ <= b.v_;
    }
    friend bool operator>=(Extended a, Extended b) {
        require_ordered(a, b);
        return a.v_ >= b.v_;
    }
    friend bool operator==(Extended a, Extended b) {
        require_ordered(a, b);
        return a.v_ == b.v_;
    }
    friend bool operator!=(Extended a, Extended b) {
        require_ordered(a, b);
        return a.v_ != b.v_;
    }

  private:
    // The result of a binary operation, or the fault it stands for: a not-a-number made from
    // numbers is an invalid operation, an infinity made from finite numbers an overflow.
    static Extended checked(long double a, long double b, long double result) {
        if (std::isnan(result) && !std::isnan(a) && !std::isnan(b)) {
            raise_fault(FaultKind::invalid_operation);
        }
        if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) {
            raise_fault(FaultKind::overflow);
        }
        return Extended(result);
    }
    // A comparison with a not-a-number is an invalid operation.
    static void require_ordered(Extended a, Extended b) {
        if (std::isnan(a.v_) || std::isnan(b.v_)) {
            raise_fault(FaultKind::invalid_operation);
        }
    }

    long double v_;
};

/// Rounds a step once, to the nearest 32-bit float, ties to even.
///
/// A finite value that rounds above the largest 32-bit float is an overflow; an infinity stays
/// an infinity and a not-a-number keeps its sign.
[[nodiscard]] inline Real32 store(Extended step) {
    const long double v = step.value();
    const float stored = static_cast<float>(v);  // one rounding, straight from 64 significant bits
    if (std::isinf(stored) && std::isfinite(v)) {
        raise_fault(FaultKind::overflow);
    }
    return Real32(stored);
}

/// Rounds a step to a 64-bit real, the width in which a mathematical function takes it.
[[nodiscard]] inline double argument64(Extended step) {
    return static_cast<double>(step.value());
}

}  // namespace varnosk::numeric

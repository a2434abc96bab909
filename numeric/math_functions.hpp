// The five mathematical functions of the numeric model, with their edge behaviour.
#pragma once

#include <cmath>
#include <string_view>

#include "numeric/extended.hpp"

namespace varnosk::numeric {

/// Where a mathematical function's report goes ("sqrt: DOMAIN error" and its line end).
using MathErrorReporter = void (*)(std::string_view line);

/// Installs the destination of the reports and returns the one before. The default writes to
/// the standard error stream.
MathErrorReporter set_math_error_reporter(MathErrorReporter reporter);

namespace detail {

constexpr double trigonometric_limit = 9007199254740992.0;  // 2^53

// True for arguments that the trigonometric functions do not take: NaN fails the comparison.
inline bool outside_trigonometric_range(double radians) {
    return !(std::fabs(radians) < trigonometric_limit);
}

void report_math_error(std::string_view line);

}  // namespace detail

// The functions on either backend: the differential tests compare the two.

template <class Backend>
[[nodiscard]] BasicExtended<Backend> basic_math_sin(double radians) {
    if (detail::outside_trigonometric_range(radians)) {
        return BasicExtended<Backend>::quiet_nan();
    }
    return BasicExtended<Backend>::from_raw(Backend::sine(radians));
}

template <class Backend>
[[nodiscard]] BasicExtended<Backend> basic_math_cos(double radians) {
    if (detail::outside_trigonometric_range(radians)) {
        return BasicExtended<Backend>::quiet_nan();
    }
    return BasicExtended<Backend>::from_raw(Backend::cosine(radians));
}

template <class Backend>
[[nodiscard]] BasicExtended<Backend> basic_math_tan(double radians) {
    if (detail::outside_trigonometric_range(radians)) {
        return BasicExtended<Backend>::quiet_nan();
    }
    // The cosine of a 64-bit real is never zero: the quotient cannot fault.
    return BasicExtended<Backend>::from_raw(Backend::sine(radians)) /
           BasicExtended<Backend>::from_raw(Backend::cosine(radians));
}

template <class Backend>
[[nodiscard]] BasicExtended<Backend> basic_math_atan(double value) {
    if (value != value) {
        return BasicExtended<Backend>(value);  // the not-a-number itself, its sign kept
    }
    return BasicExtended<Backend>::from_raw(Backend::arc_tangent(value));
}

template <class Backend>
[[nodiscard]] BasicExtended<Backend> basic_math_sqrt(double value) {
    if (value == 0.0) {
        return BasicExtended<Backend>(value);
    }
    if (std::signbit(value)) {
        detail::report_math_error("sqrt: DOMAIN error\n");
        return BasicExtended<Backend>::quiet_nan();
    }
    return BasicExtended<Backend>::from_raw(Backend::square_root(Backend::from_double(value)));
}

/// Sine of an angle in radians; a positive quiet not-a-number, silently, at 2^53 and beyond,
/// for an infinity and for a not-a-number.
[[nodiscard]] inline Extended math_sin(double radians) {
    return basic_math_sin<SelectedBackend>(radians);
}
/// Cosine, with the range of math_sin.
[[nodiscard]] inline Extended math_cos(double radians) {
    return basic_math_cos<SelectedBackend>(radians);
}
/// Tangent as the sine over the cosine of the same argument, with the range of math_sin.
[[nodiscard]] inline Extended math_tan(double radians) {
    return basic_math_tan<SelectedBackend>(radians);
}
/// Arc tangent in radians, from -pi/2 to pi/2; infinities give the quarter turns.
[[nodiscard]] inline Extended math_atan(double value) {
    return basic_math_atan<SelectedBackend>(value);
}
/// Square root. Zeros come back as they are; any other argument with the sign bit set reports
/// "sqrt: DOMAIN error" and gives a positive quiet not-a-number.
[[nodiscard]] inline Extended math_sqrt(double value) {
    return basic_math_sqrt<SelectedBackend>(value);
}

}  // namespace varnosk::numeric

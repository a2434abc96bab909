// The five mathematical functions over the C library's extended-precision ones.
#include "numeric/math_functions.hpp"

#include <cmath>
#include <limits>

#include "console/console.hpp"

namespace varnosk::numeric {

namespace {

constexpr double trigonometric_limit = 9007199254740992.0;  // 2^53

Extended positive_quiet_nan() {
    return Extended(std::copysign(std::numeric_limits<long double>::quiet_NaN(), 1.0L));
}

// True for arguments that the trigonometric functions do not take: NaN fails the comparison.
bool outside_trigonometric_range(double radians) {
    return !(std::fabs(radians) < trigonometric_limit);
}

}  // namespace

Extended math_sin(double radians) {
    if (outside_trigonometric_range(radians)) {
        return positive_quiet_nan();
    }
    return Extended(sinl(static_cast<long double>(radians)));
}

Extended math_cos(double radians) {
    if (outside_trigonometric_range(radians)) {
        return positive_quiet_nan();
    }
    return Extended(cosl(static_cast<long double>(radians)));
}

Extended math_tan(double radians) {
    if (outside_trigonometric_range(radians)) {
        return positive_quiet_nan();
    }
    const auto wide = static_cast<long double>(radians);
    return Extended(sinl(wide) / cosl(wide));
}

Extended math_atan(double value) {
    return Extended(atanl(static_cast<long double>(value)));
}

Extended math_sqrt(double value) {
    if (value == 0.0) {
        return Extended(value);
    }
    if (std::signbit(value)) {
        console::write_stderr("sqrt: DOMAIN error\n");
        return positive_quiet_nan();
    }
    return Extended(sqrtl(static_cast<long double>(value)));
}

}  // namespace varnosk::numeric

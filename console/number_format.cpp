// Number formatting with exact decimal rounding.
#include "console/number_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace varnosk::console {

namespace {

constexpr int significant_digit_limit = 18;

bool all_zero_digits(const std::string& text) {
    for (const char c : text) {
        if (c >= '1' && c <= '9') {
            return false;
        }
    }
    return true;
}

// The value rounded once to 18 significant digits, written out at the precision with zeros.
std::string eighteen_digit_fixed(double magnitude, int precision) {
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.*e", significant_digit_limit - 1, magnitude);
    std::string digits;
    const char* p = scientific;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits.push_back(*p);
        }
    }
    const int exponent = std::atoi(p + 1);
    // digits[0] stands at 10^exponent.
    std::string whole;
    std::string fraction;
    for (int position = exponent; position >= 0; --position) {
        const int index = exponent - position;
        whole.push_back(index < significant_digit_limit ? digits[static_cast<std::size_t>(index)]
                                                        : '0');
    }
    if (whole.empty()) {
        whole.push_back('0');
    }
    for (int position = -1; position >= -precision; --position) {
        const int index = exponent - position;
        fraction.push_back(index >= 0 && index < significant_digit_limit
                               ? digits[static_cast<std::size_t>(index)]
                               : '0');
    }
    return precision > 0 ? whole + "." + fraction : whole;
}

}  // namespace

std::string format_integer(std::int16_t value) { return std::to_string(value); }

std::string format_fixed(double value, int precision) {
    if (std::isinf(value)) {
        return std::signbit(value) ? "-INF" : "+INF";
    }
    if (std::isnan(value)) {
        return std::signbit(value) ? "-NAN" : "+NAN";
    }
    const double magnitude = std::fabs(value);
    char fixed[400];
    std::snprintf(fixed, sizeof fixed, "%.*f", precision, magnitude);
    std::string text = fixed;
    // Digits needed at this precision, counted from the first significant one.
    int significant = 0;
    bool started = false;
    for (const char c : text) {
        if (c == '.') {
            continue;
        }
        if (c != '0') {
            started = true;
        }
        if (started) {
            ++significant;
        }
    }
    if (significant > significant_digit_limit) {
        text = eighteen_digit_fixed(magnitude, precision);
    }
    if (std::signbit(value) && !all_zero_digits(text)) {
        text = "-" + text;
    }
    return text;
}

std::string substitute(std::string_view format, std::string_view conversion_text) {
    const std::size_t start = format.find('%');
    if (start == std::string_view::npos) {
        return std::string(format);
    }
    std::size_t end = start + 1;
    while (end < format.size() && (format[end] == '.' || (format[end] >= '0' && format[end] <= '9'))) {
        ++end;
    }
    std::string text(format.substr(0, start));
    text += conversion_text;
    text += format.substr(end + 1);
    return text;
}

}  // namespace varnosk::console

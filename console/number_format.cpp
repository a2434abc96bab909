// Number formatting with exact decimal rounding.
//
// A value m * 2^e whose scaled form fits in 64 bits (every widened 32-bit float below 10^18
// does) is rounded by integer arithmetic; everything else goes through the C library's exact
// conversions.
#include "console/number_format.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/bit_cast.hpp"

namespace varnosk::console {

namespace {

// Two routes turn a double into fixed point text, and find_conversion serves the two functions
// that work on a format string. fixed_text tries exact_fixed first and falls back to library_fixed
// when that returns false; both write only the magnitude, one cell into the buffer, so that a
// minus sign can be put in front without moving digits. The sign is decided last, because it
// depends on whether the rounded text still has a non-zero digit.
constexpr int significant_digit_limit = 18;

// Entry i is 10 to the power i, up to 10^19, the largest power of ten below 2^64.
constexpr std::array<std::uint64_t, 20> powers_of_ten = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        // After the last entry this product wraps around, which is defined for unsigned integers,
        // and the result is not used.
        power *= 10;
    }
    return powers;
}();

// The number of decimal digits of n (1 for 0).
int digit_count(std::uint64_t n) {
    int count = 1;
    // The bound on count comes first, so that a 20-digit number ends the loop instead of reading
    // past the table.
    while (count < 20 && n >= powers_of_ten[static_cast<std::size_t>(count)]) {
        ++count;
    }
    return count;
}

// Writes n as exactly width digits (leading zeros as needed) ending just before end.
void put_digits(std::uint64_t n, int width, char* end) {
    // Digits beyond width would be lost at the top, so callers pass at least digit_count(n).
    for (int i = 0; i < width; ++i) {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    }
}

// Writes scaled / 10^precision in fixed point at out; returns the length.
std::size_t put_scaled(std::uint64_t scaled, int precision, char* out) {
    // One digit more than the precision guarantees a digit before the point: 5 at precision 2
    // becomes "005" and then "0.05".
    const int digits = std::max(digit_count(scaled), precision + 1);
    put_digits(scaled, digits, out + digits);
    if (precision == 0) {
        return static_cast<std::size_t>(digits);
    }
    const int whole = digits - precision;
    // The fraction moves one cell right to make room for the point; the ranges overlap, hence
    // memmove.
    std::memmove(out + whole + 1, out + whole, static_cast<std::size_t>(precision));
    out[whole] = '.';
    return static_cast<std::size_t>(digits + 1);
}

// The magnitude rounded at the precision by integer arithmetic, into out. False when the
// scaled value does not fit in 64 bits or needs more than 18 significant digits.
bool exact_fixed(double magnitude, int precision, char* out, std::size_t& size,
                 bool& printed_zero) {
    // This also keeps the precision, which may be up to 20, a valid index into powers_of_ten.
    if (precision >= significant_digit_limit) {
        return false;
    }
    const auto bits = varnosk::bit_cast<std::uint64_t>(magnitude);
    // The sign bit is clear in a magnitude, so the shift leaves the exponent field alone.
    const auto biased_exponent = static_cast<int>(bits >> 52);
    std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    // A normal number has an implicit top bit, and its exponent is rebased by 1023 + 52 so that
    // the significand is an integer. Subnormals keep the fixed exponent and no extra bit.
    if (biased_exponent != 0) {
        significand |= std::uint64_t{1} << 52;
        exponent = biased_exponent - 1075;
    }
    // Zero has to leave here: its trailing zero count would be 64, and shifting by that is
    // undefined.
    if (significand == 0) {
        size = put_scaled(0, precision, out);
        printed_zero = true;
        return true;
    }
    // An odd significand is as small as possible, so more products fit in 64 bits. 0.5 becomes 1 *
    // 2^-1, and at precision 2 gives 100 >> 1 = 50, printed "0.50".
    const int trailing_zeros = std::countr_zero(significand);
    significand >>= trailing_zeros;
    exponent += trailing_zeros;

    const std::uint64_t scale = powers_of_ten[static_cast<std::size_t>(precision)];
    std::uint64_t scaled = 0;
    if (exponent >= 0) {
        // The significand has at least one bit, so passing this test also means that the shift
        // below is under 64.
        if (static_cast<int>(std::bit_width(significand)) + exponent > 64) {
            return false;
        }
        const std::uint64_t whole = significand << exponent;
        if (digit_count(whole) > significant_digit_limit) {
            return false;
        }
        // The 18-digit cut can fall only among the zeros after the point here.
        const std::size_t length = put_scaled(whole, 0, out);
        if (precision > 0) {
            out[length] = '.';
            std::memset(out + length + 1, '0', static_cast<std::size_t>(precision));
            size = length + 1 + static_cast<std::size_t>(precision);
        } else {
            size = length;
        }
        printed_zero = false;
        return true;
    }
    // Dividing the limit tests for overflow without performing the multiplication that could wrap.
    if (significand > UINT64_MAX / scale) {
        return false;
    }
    const std::uint64_t product = significand * scale;  // the value times 10^precision, * 2^-k
    const int shift = -exponent;
    if (shift >= 64) {
        // product < 2^64 <= 2^(shift-1) except at shift 64, where the half is 2^63.
        scaled = (shift == 64 && product > (std::uint64_t{1} << 63)) ? 1 : 0;
    } else {
        scaled = product >> shift;
        const std::uint64_t remainder = product & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        // An exact half goes to the even neighbour. At precision 2, 0.125 gives 100 >> 3 = 12 with
        // remainder 4, a tie, and stays 12; 0.375 gives 37 with the same tie and becomes 38.
        if (remainder > half || (remainder == half && (scaled & 1) != 0)) {
            ++scaled;
        }
    }
    // Tested after rounding, since a carry can add a digit. The fallback starts again from the
    // magnitude, so the value is not rounded twice.
    if (scaled != 0 && digit_count(scaled) > significant_digit_limit) {
        return false;
    }
    size = put_scaled(scaled, precision, out);
    printed_zero = scaled == 0;
    return true;
}

// The magnitude by the C library's exact conversions, with the 18-digit rule, into out.
std::size_t library_fixed(double magnitude, int precision, char* out) {
    char fixed[NumberText::capacity + 8];
    const int length = std::snprintf(fixed, sizeof fixed, "%.*f", precision, magnitude);
    int significant = 0;
    bool started = false;
    // Counts from the first non-zero digit on, later zeros included; "0.050" has two.
    for (int i = 0; i < length; ++i) {
        if (fixed[i] == '.') {
            continue;
        }
        started = started || fixed[i] != '0';
        if (started) {
            ++significant;
        }
    }
    if (significant <= significant_digit_limit) {
        std::memcpy(out, fixed, static_cast<std::size_t>(length));
        return static_cast<std::size_t>(length);
    }

    // One rounding at the 18th significant digit; digits[0] then stands at 10^exponent.
    char scientific[48];
    // Formatted from the magnitude again, not cut from the fixed text, which is already rounded
    // once.
    std::snprintf(scientific, sizeof scientific, "%.*e", significant_digit_limit - 1, magnitude);
    char digits[significant_digit_limit];
    digits[0] = scientific[0];
    std::memcpy(digits + 1, scientific + 2, significant_digit_limit - 1);
    // The offset skips the first digit, the point, 17 digits and the "e", and lands on the
    // exponent's sign.
    const int exponent = std::atoi(scientific + significant_digit_limit + 2);
    // Position is a power of ten, negative after the point. Positions outside the 18 digits read
    // as '0': 2^70 has exponent 21, so positions 3 to 0 are zeros and it prints
    // 1180591620717411300000.
    const auto digit_at = [&](int position) {
        const int index = exponent - position;
        return index >= 0 && index < significant_digit_limit
                   ? digits[static_cast<std::size_t>(index)]
                   : '0';
    };
    std::size_t size = 0;
    // Starting no lower than 0 gives values below 1 their leading "0".
    for (int position = std::max(exponent, 0); position >= 0; --position) {
        out[size++] = digit_at(position);
    }
    if (precision > 0) {
        out[size++] = '.';
        for (int position = -1; position >= -precision; --position) {
            out[size++] = digit_at(position);
        }
    }
    return size;
}

}  // namespace

NumberText integer_text(std::int16_t value) {
    NumberText text;
    // The negation happens in int, so -32768 becomes 32768 without overflow.
    const int magnitude = value < 0 ? -value : value;
    const int digits = digit_count(static_cast<std::uint64_t>(magnitude));
    put_digits(static_cast<std::uint64_t>(magnitude), digits, text.chars_.data() + 1 + digits);
    text.begin_ = 1;
    text.size_ = static_cast<std::size_t>(digits);
    if (value < 0) {
        text.chars_[0] = '-';
        text.begin_ = 0;
        ++text.size_;
    }
    return text;
}

NumberText fixed_text(double value, int precision) {
    NumberText text;
    const char* special = nullptr;
    if (std::isinf(value)) {
        special = std::signbit(value) ? "-INF" : "+INF";
    } else if (std::isnan(value)) {
        special = std::signbit(value) ? "-NAN" : "+NAN";
    }
    if (special != nullptr) {
        std::memcpy(text.chars_.data(), special, 4);
        text.size_ = 4;
        return text;
    }
    // The buffer sizes in both routes rely on this bound.
    precision = std::clamp(precision, 0, NumberText::max_precision);
    const double magnitude = std::fabs(value);
    char* const digits = text.chars_.data() + 1;
    bool printed_zero = false;
    if (!exact_fixed(magnitude, precision, digits, text.size_, printed_zero)) {
        text.size_ = library_fixed(magnitude, precision, digits);
        const std::string_view printed(digits, text.size_);
        // Judged on the printed digits, so a small negative value that rounds to "0.00" loses its
        // sign just as -0.0 does.
        printed_zero = printed.find_first_of("123456789") == std::string_view::npos;
    }
    text.begin_ = 1;
    if (std::signbit(value) && !printed_zero) {
        text.chars_[0] = '-';
        text.begin_ = 0;
        ++text.size_;
    }
    return text;
}

ConversionSpan find_conversion(std::string_view format) {
    const std::size_t begin = format.find('%');
    if (begin == std::string_view::npos) {
        return {format.size(), format.size()};
    }
    std::size_t end = begin + 1;
    while (end < format.size() &&
           (format[end] == '.' || (format[end] >= '0' && format[end] <= '9'))) {
        ++end;
    }
    // The added one takes in the letter; the minimum holds end inside a format that stops before
    // it, as "50%" does.
    return {begin, std::min(end + 1, format.size())};
}

int precision_of(std::string_view format) {
    const ConversionSpan span = find_conversion(format);
    if (span.begin + 1 >= format.size() || format[span.begin + 1] != '.') {
        return 6;
    }
    int precision = 0;
    for (std::size_t i = span.begin + 2; i < format.size() && format[i] >= '0' && format[i] <= '9';
         ++i) {
        // Capping at every step keeps a long run of digits from overflowing: "%.999f" goes 9, 20,
        // 20.
        precision = std::min(precision * 10 + (format[i] - '0'), NumberText::max_precision);
    }
    return precision;
}

// Without a "%", the prefix is the whole format and the tail is empty, so the format comes back
// unchanged and conversion_text is dropped.
std::string substitute(std::string_view format, std::string_view conversion_text) {
    const ConversionSpan span = find_conversion(format);
    std::string text;
    text.reserve(format.size() + conversion_text.size());
    text += format.substr(0, span.begin);
    if (span.begin != format.size()) {
        text += conversion_text;
    }
    text += format.substr(span.end);
    return text;
}

}  // namespace varnosk::console

// The number reader of standard input.
#include "console/number_read.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "console/number_format.hpp"
#include "numeric/bit_cast.hpp"
#include "numeric/faults.hpp"

namespace varnosk::console {

namespace {

bool is_white_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

// Consumes an optional sign; true when it was "-".
bool take_sign(InputBuffer& input, bool& had_sign) {
    const int c = input.peek();
    had_sign = c == '+' || c == '-';
    if (had_sign) {
        input.advance();
    }
    return c == '-';
}

// Consumes the letters of word that match, stopping at the first that does not; true when all
// of them did.
bool take_word(InputBuffer& input, std::string_view word) {
    for (const char letter : word) {
        if (input.peek() != letter) {
            return false;
        }
        input.advance();
    }
    return true;
}

constexpr std::uint64_t int_range = std::uint64_t{1} << 32;
constexpr int significant_digit_limit = 18;
constexpr long exponent_limit = 4932;
// Exponents beyond this are all alike (far past the limit); it keeps the sum from overflowing.
constexpr long exponent_ceiling = 1000000;

}  // namespace

void skip_white_space(InputBuffer& input) {
    while (is_white_space(input.peek())) {
        input.advance();
    }
}

ReadResult read_int16(InputBuffer& input, std::int16_t& target) {
    skip_white_space(input);
    if (input.peek() == InputBuffer::end_of_input) {
        return ReadResult::end_of_input;
    }
    bool had_sign = false;
    const bool negative = take_sign(input, had_sign);
    if (!is_digit(input.peek())) {
        return ReadResult::nothing;
    }
    std::uint64_t magnitude = 0;
    bool out_of_range = false;
    while (is_digit(input.peek())) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(input.peek() - '0');
        input.advance();
        if (magnitude >= int_range) {
            out_of_range = true;  // this digit is consumed, the ones after it stay unread
            break;
        }
    }
    std::uint32_t formed = 0;
    if (out_of_range) {
        formed = negative ? 0x80000000u : 0x7FFFFFFFu;
    } else {
        formed = static_cast<std::uint32_t>(magnitude);
        if (negative) {
            formed = 0u - formed;
        }
    }
    target = static_cast<std::int16_t>(static_cast<std::uint16_t>(formed));
    return ReadResult::stored;
}

ReadResult read_real32(InputBuffer& input, numeric::Real32& target) {
    skip_white_space(input);
    if (input.peek() == InputBuffer::end_of_input) {
        return ReadResult::end_of_input;
    }
    bool had_sign = false;
    const bool negative = take_sign(input, had_sign);

    if (had_sign && (input.peek() == 'I' || input.peek() == 'N')) {
        const bool infinite = input.peek() == 'I';
        if (!take_word(input, infinite ? "INF" : "NAN")) {
            return ReadResult::nothing;
        }
        const float special = infinite ? std::numeric_limits<float>::infinity()
                                       : std::numeric_limits<float>::quiet_NaN();
        target = numeric::Real32(negative ? -special : special);
        return ReadResult::stored;
    }
    if (!is_digit(input.peek()) && input.peek() != '.') {
        return ReadResult::nothing;
    }

    // The significant digits that count, and the power of ten of the last one kept.
    char digits[significant_digit_limit];
    int digit_count = 0;
    long scale = 0;
    bool seen_point = false;
    while (true) {
        const int c = input.peek();
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (is_digit(c)) {
            if (digit_count == 0 && c == '0') {
                if (seen_point) {
                    --scale;  // a leading zero after the point
                }
            } else if (digit_count < significant_digit_limit) {
                digits[digit_count++] = static_cast<char>(c);
                if (seen_point) {
                    --scale;
                }
            } else if (!seen_point) {
                ++scale;  // a further digit before the point counts as a 0; after it, nothing
            }
        } else {
            break;
        }
        input.advance();
    }

    // The exponent as typed; an "e" without digits (and its sign) is consumed and counts as 0.
    long exponent = 0;
    if (input.peek() == 'e' || input.peek() == 'E') {
        input.advance();
        bool exponent_had_sign = false;
        const bool exponent_negative = take_sign(input, exponent_had_sign);
        while (is_digit(input.peek())) {
            if (exponent < exponent_ceiling) {
                exponent = exponent * 10 + (input.peek() - '0');
            }
            input.advance();
        }
        if (exponent_negative) {
            exponent = -exponent;
        }
    }

    if (digit_count == 0) {
        target = numeric::Real32(negative ? -0.0f : 0.0f);
        return ReadResult::stored;
    }
    if (exponent > exponent_limit) {
        const float infinity = std::numeric_limits<float>::infinity();
        target = numeric::Real32(negative ? -infinity : infinity);
        return ReadResult::stored;
    }
    if (exponent < -exponent_limit) {
        target = numeric::Real32(negative ? -0.0f : 0.0f);
        return ReadResult::stored;
    }

    // The exact decimal value, rounded once to extended precision: for short numbers of a
    // moderate power of ten, as one product or quotient of exact values.
    const long power_of_ten = scale + exponent;
    const numeric::Extended magnitude = [&] {
        if (power_of_ten >= -numeric::exact_power_of_ten_limit &&
            power_of_ten <= numeric::exact_power_of_ten_limit) {
            static_assert(significant_digit_limit <= 18, "the digits fit in 63 bits");
            std::int64_t value = 0;
            for (int k = 0; k < digit_count; ++k) {
                value = value * 10 + (digits[k] - '0');
            }
            return numeric::Extended::from_decimal_parts(value, static_cast<int>(power_of_ten));
        }
        char text[significant_digit_limit + 32];
        char* end = std::copy(digits, digits + digit_count, text);
        *end++ = 'e';
        end = std::to_chars(end, text + sizeof text - 1, power_of_ten).ptr;
        *end = '\0';
        return numeric::Extended::from_decimal(text);
    }();
    if (magnitude.is_infinity()) {
        numeric::raise_fault(numeric::FaultKind::overflow);
    }
    target = numeric::store_read_value(negative ? -magnitude : magnitude);
    return ReadResult::stored;
}

namespace {

// The input of the program's reader, from a text.
class TextSource : public InputSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}
    std::size_t read_some(char* buffer, std::size_t size) override {
        const std::size_t count = std::min(size, text_.size());
        std::memcpy(buffer, text_.data(), count);
        text_.remove_prefix(count);
        return count;
    }

  private:
    std::string_view text_;
};

bool reads_back(std::string_view text, numeric::Real32 value) {
    TextSource source(text);
    InputBuffer input(source, [] {});
    numeric::Real32 stored;
    return read_real32(input, stored) == ReadResult::stored &&
           input.peek() == InputBuffer::end_of_input && stored.bits() == value.bits();
}

// Nine digits hold every 32-bit float; the limit only bounds the search.
constexpr int most_digits = 17;

// A decimal d1.d2d3... times ten to the exponent.
struct Decimal {
    bool negative = false;
    std::array<char, most_digits> digits{};
    int count = 0;
    int exponent = 0;
};

// A float's value written out in full: every 32-bit float is a decimal of at most 112
// significant digits, so one conversion gives the digits that every rounding below needs.
struct ExactDecimal {
    static constexpr int most_significant_digits = 112;
    bool negative = false;
    std::array<char, most_significant_digits> digits{};
    int exponent = 0;
};

ExactDecimal exact_decimal_of(numeric::Real32 value) {
    // "-d.ddd…e-XX"; the widening to double is exact, and so is the C library's printing of
    // every digit asked for. Not std::to_chars: some C++ libraries have it for integers only.
    std::array<char, ExactDecimal::most_significant_digits + 16> text;
    const int length = std::snprintf(text.data(), text.size(), "%.*e",
                                     ExactDecimal::most_significant_digits - 1, value.widened());
    const char* const end = text.data() + length;
    ExactDecimal exact;
    const char* at = text.data();
    exact.negative = *at == '-';
    at += exact.negative ? 1 : 0;
    exact.digits[0] = *at;
    at += 2;  // the digit and the point
    std::copy(at, at + ExactDecimal::most_significant_digits - 1, exact.digits.begin() + 1);
    at += ExactDecimal::most_significant_digits - 1;
    std::from_chars(at + (at[1] == '+' ? 2 : 1), end, exact.exponent);
    return exact;
}

// One unit more in the last digit, away from zero: the reader cuts toward zero near the top
// of the range and stores zero below the smallest value, so the nearest decimal may fall short.
Decimal one_unit_further(Decimal decimal) {
    int at = decimal.count;
    while (at > 0 && decimal.digits[static_cast<std::size_t>(at - 1)] == '9') {
        decimal.digits[static_cast<std::size_t>(--at)] = '0';
    }
    if (at == 0) {
        decimal.digits[0] = '1';  // 99 becomes 10, one power of ten up
        ++decimal.exponent;
    } else {
        ++decimal.digits[static_cast<std::size_t>(at - 1)];
    }
    return decimal;
}

// The value rounded to nearest at that many significant digits, ties to the even digit, as
// the C library's "%.*e" rounds.
Decimal rounded(const ExactDecimal& exact, int significant_digits) {
    Decimal decimal;
    decimal.negative = exact.negative;
    decimal.count = significant_digits;
    decimal.exponent = exact.exponent;
    const auto kept = static_cast<std::size_t>(significant_digits);
    std::copy_n(exact.digits.begin(), kept, decimal.digits.begin());
    const char next = exact.digits[kept];
    const auto odd = [&] { return (exact.digits[kept - 1] - '0') % 2 == 1; };
    const auto more = [&] {
        return std::any_of(exact.digits.begin() + static_cast<std::ptrdiff_t>(kept) + 1,
                           exact.digits.end(), [](char c) { return c != '0'; });
    };
    if (next > '5' || (next == '5' && (odd() || more()))) {
        return one_unit_further(decimal);
    }
    return decimal;
}

// Whether a candidate is so far outside the values that the reader stores as the magnitude
// that reading it back can only fail: the reader rounds once to extended precision, which
// moves a value by less than 2^-40 of the float's spacing, and then to the nearest float. That
// holds well inside the range and is only worked out where the candidate's double is exact or
// one correctly rounded step (15 digits, a power of ten up to 22); elsewhere every candidate is
// read back.
bool cannot_read_back(const Decimal& candidate, float magnitude) {
    constexpr std::array<double, 23> powers_of_ten = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int exact_digits = 15;
    const int power = candidate.exponent - (candidate.count - 1);
    if (!(magnitude >= 0x1p-125f && magnitude <= 0x1p126f) || candidate.count > exact_digits ||
        std::abs(power) >= static_cast<int>(powers_of_ten.size())) {
        return false;
    }
    std::int64_t whole = 0;
    for (int k = 0; k < candidate.count; ++k) {
        whole = whole * 10 + (candidate.digits[static_cast<std::size_t>(k)] - '0');
    }
    const double scale = powers_of_ten[static_cast<std::size_t>(std::abs(power))];
    const double value =
        power >= 0 ? static_cast<double>(whole) * scale : static_cast<double>(whole) / scale;
    // The halfway points to the neighbouring floats, exact in double. The neighbours come from
    // the bits (the magnitude is a positive normal float here): the C maths library's nextafter
    // would load that library at every start.
    const auto bits = varnosk::bit_cast<std::uint32_t>(magnitude);
    const double low =
        (static_cast<double>(magnitude) + static_cast<double>(varnosk::bit_cast<float>(bits - 1))) /
        2;
    const double high =
        (static_cast<double>(magnitude) + static_cast<double>(varnosk::bit_cast<float>(bits + 1))) /
        2;
    // Far beyond the double's own error and the reader's rounding, far within the spacing.
    const double margin = (high - low) * 0x1p-20;
    return value < low - margin || value > high + margin;
}

// The plain form from 1e-6 up to 1e21 (22, 0.5, 0.0001, 10000000000), the exponent form
// beyond (1e21, 2e-45, 3.4028235e38), as JavaScript writes its numbers.
std::string text_of(const Decimal& decimal) {
    std::string_view digits(decimal.digits.data(), static_cast<std::size_t>(decimal.count));
    while (digits.size() > 1 && digits.back() == '0') {
        digits.remove_suffix(1);
    }
    const int count = static_cast<int>(digits.size());
    // At most a sign, 21 whole digits or "0." and 6 zeros, the digits, an exponent.
    std::array<char, 48> text;
    char* out = text.data();
    if (decimal.negative) {
        *out++ = '-';
    }
    const auto put = [&out](std::string_view part) {
        out = std::copy(part.begin(), part.end(), out);
    };
    if (decimal.exponent < -6 || decimal.exponent >= 21) {
        *out++ = digits.front();
        if (count > 1) {
            *out++ = '.';
            put(digits.substr(1));
        }
        *out++ = 'e';
        out = std::to_chars(out, text.data() + text.size(), decimal.exponent).ptr;
    } else if (decimal.exponent >= 0) {
        const int whole = decimal.exponent + 1;
        put(digits.substr(0, static_cast<std::size_t>(std::min(whole, count))));
        out = std::fill_n(out, std::max(whole - count, 0), '0');
        if (whole < count) {
            *out++ = '.';
            put(digits.substr(static_cast<std::size_t>(whole)));
        }
    } else {
        put("0.");
        out = std::fill_n(out, -decimal.exponent - 1, '0');
        put(digits);
    }
    return {text.data(), out};
}

}  // namespace

std::string shortest_decimal(numeric::Real32 value) {
    if (!std::isfinite(value.value())) {
        return std::string(fixed_text(value.widened(), 0).view());
    }
    // Below 2^24 every whole number is a float of its own, so all its digits are needed: the
    // common answers (hours, years, menu numbers) need no search.
    constexpr float exact_whole_limit = 16777216.0f;
    if (const float v = value.value();
        std::fabs(v) < exact_whole_limit && v == std::trunc(v) && !(v == 0.0f && std::signbit(v))) {
        return std::to_string(static_cast<long>(v));
    }
    // The fewest digits first, at each count the nearest decimal and then the one beyond it;
    // the first that the program's own reader stores as the value is the answer.
    const ExactDecimal exact = exact_decimal_of(value);
    const float magnitude = std::fabs(value.value());
    for (int digits = 1; digits <= most_digits; ++digits) {
        const Decimal nearest = rounded(exact, digits);
        for (const Decimal& candidate : {nearest, one_unit_further(nearest)}) {
            if (cannot_read_back(candidate, magnitude)) {
                continue;
            }
            if (std::string text = text_of(candidate); reads_back(text, value)) {
                return text;
            }
        }
    }
    return text_of(rounded(exact, most_digits));
}

}  // namespace varnosk::console

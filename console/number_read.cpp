// The number reader of standard input.
#include "console/number_read.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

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

}  // namespace varnosk::console

// The number reader of standard input.
#include "console/number_read.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "numeric/faults.hpp"

namespace varnosk::console {

namespace {

bool is_white_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Consumes an optional sign; returns true when it was "-".
bool take_sign(InputBuffer& input, bool& had_sign) {
    const int c = input.peek();
    had_sign = c == '+' || c == '-';
    if (had_sign) {
        input.advance();
    }
    return c == '-';
}

// Consumes the letters of word that match; true when all of them did.
bool take_word(InputBuffer& input, const char* word) {
    for (const char* p = word; *p != '\0'; ++p) {
        if (input.peek() != *p) {
            return false;
        }
        input.advance();
    }
    return true;
}

constexpr int significant_digit_limit = 18;
constexpr long exponent_limit = 4932;

}  // namespace

void skip_white_space(InputBuffer& input) {
    while (is_white_space(input.peek())) {
        input.advance();
    }
}

int read_int16(InputBuffer& input, std::int16_t& target) {
    skip_white_space(input);
    if (input.peek() == InputBuffer::end_of_input) {
        return read_end_of_input;
    }
    bool had_sign = false;
    const bool negative = take_sign(input, had_sign);
    if (!is_digit(input.peek())) {
        return read_nothing;
    }
    std::uint64_t magnitude = 0;
    bool saturated = false;
    while (is_digit(input.peek())) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(input.peek() - '0');
        input.advance();
        if (magnitude >= (std::uint64_t{1} << 32)) {
            saturated = true;
            break;
        }
    }
    std::uint32_t formed = 0;
    if (saturated) {
        formed = negative ? 0x80000000u : 0x7FFFFFFFu;
    } else {
        formed = static_cast<std::uint32_t>(magnitude);
        if (negative) {
            formed = 0u - formed;
        }
    }
    target = static_cast<std::int16_t>(static_cast<std::uint16_t>(formed));
    return read_stored;
}

numeric::Real32 store_read_value(long double value) {
    const long double magnitude = std::fabs(value);
    if (std::isnan(value)) {
        return numeric::Real32(static_cast<float>(value));
    }
    if (magnitude >= 0x1p128L) {
        return numeric::Real32(std::copysign(INFINITY, static_cast<float>(value)));
    }
    if (magnitude >= 0x1p127L) {
        float cut = static_cast<float>(value);
        if (std::fabs(static_cast<long double>(cut)) > magnitude) {
            cut = std::nextafter(cut, 0.0f);
        }
        return numeric::Real32(cut);
    }
    if (magnitude < 0x1p-149L) {
        return numeric::Real32(std::signbit(value) ? -0.0f : 0.0f);
    }
    return numeric::Real32(static_cast<float>(value));
}

int read_real32(InputBuffer& input, numeric::Real32& target) {
    skip_white_space(input);
    if (input.peek() == InputBuffer::end_of_input) {
        return read_end_of_input;
    }
    bool had_sign = false;
    const bool negative = take_sign(input, had_sign);
    const float sign = negative ? -1.0f : 1.0f;

    if (had_sign && (input.peek() == 'I' || input.peek() == 'N')) {
        if (input.peek() == 'I') {
            if (!take_word(input, "INF")) {
                return read_nothing;
            }
            target = numeric::Real32(std::copysign(INFINITY, sign));
        } else {
            if (!take_word(input, "NAN")) {
                return read_nothing;
            }
            target = numeric::Real32(std::copysign(NAN, sign));
        }
        return read_stored;
    }
    if (!is_digit(input.peek()) && input.peek() != '.') {
        return read_nothing;
    }

    // The significant digits (at most 18) and the power of ten of the last one kept.
    std::string digits;
    long scale = 0;
    bool seen_point = false;
    while (true) {
        const int c = input.peek();
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (is_digit(c)) {
            if (digits.empty() && c == '0') {
                if (seen_point) {
                    --scale;
                }
            } else if (static_cast<int>(digits.size()) < significant_digit_limit) {
                digits.push_back(static_cast<char>(c));
                if (seen_point) {
                    --scale;
                }
            } else if (!seen_point) {
                ++scale;  // a further digit before the point counts as a 0
            }
        } else {
            break;
        }
        input.advance();
    }

    long exponent = 0;
    if (input.peek() == 'e' || input.peek() == 'E') {
        input.advance();
        bool exponent_sign = false;
        const bool exponent_negative = take_sign(input, exponent_sign);
        while (is_digit(input.peek())) {
            if (exponent < 100000) {
                exponent = exponent * 10 + (input.peek() - '0');
            }
            input.advance();
        }
        if (exponent_negative) {
            exponent = -exponent;
        }
    }

    if (digits.empty()) {
        target = numeric::Real32(std::copysign(0.0f, sign));
        return read_stored;
    }
    if (exponent > exponent_limit) {
        target = numeric::Real32(std::copysign(INFINITY, sign));
        return read_stored;
    }
    if (exponent < -exponent_limit) {
        target = numeric::Real32(std::copysign(0.0f, sign));
        return read_stored;
    }

    std::string text = digits;
    text += 'e';
    text += std::to_string(scale + exponent);
    errno = 0;
    long double value = std::strtold(text.c_str(), nullptr);
    if (std::isinf(value)) {
        numeric::raise_fault(numeric::FaultKind::overflow);
    }
    if (negative) {
        value = -value;
    }
    target = store_read_value(value);
    return read_stored;
}

}  // namespace varnosk::console

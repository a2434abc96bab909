// The exact evaluation of the correctly rounded functions: natural numbers of any length in
// 64-bit words, fixed point at a precision that is doubled until the rounding is decided (the
// section "correctly_rounded_exact.cpp" of numeric/correctly_rounded.md derives every bound).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "numeric/correctly_rounded.hpp"
#include "numeric/correctly_rounded_fixed.hpp"

namespace varnosk::numeric {

namespace crmath {

namespace {

constinit thread_local std::uint64_t exact_raise_count = 0;

// A natural number, least significant word first, with no zero word at the top.
struct Natural {
    std::vector<uint64_t> words;
};

void trim(Natural& a) {
    while (!a.words.empty() && a.words.back() == 0) {
        a.words.pop_back();
    }
}

Natural natural(uint64_t value) {
    Natural a;
    if (value != 0) {
        a.words.push_back(value);
    }
    return a;
}

int bit_length(const Natural& a) {
    if (a.words.empty()) {
        return 0;
    }
    return 64 * static_cast<int>(a.words.size()) - std::countl_zero(a.words.back());
}

Natural shifted_left(const Natural& a, int bits) {
    if (a.words.empty()) {
        return a;
    }
    const auto words = static_cast<std::size_t>(bits / 64);
    const int rest = bits % 64;
    Natural result;
    result.words.assign(a.words.size() + words + 1, 0);
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        result.words[i + words] |= a.words[i] << rest;
        if (rest != 0) {
            result.words[i + words + 1] |= a.words[i] >> (64 - rest);
        }
    }
    trim(result);
    return result;
}

// floor(a / 2^bits).
Natural shifted_right(const Natural& a, int bits) {
    const auto words = static_cast<std::size_t>(bits / 64);
    const int rest = bits % 64;
    Natural result;
    if (words >= a.words.size()) {
        return result;
    }
    result.words.assign(a.words.size() - words, 0);
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        result.words[i] = a.words[i + words] >> rest;
        if (rest != 0 && i + words + 1 < a.words.size()) {
            result.words[i] |= a.words[i + words + 1] << (64 - rest);
        }
    }
    trim(result);
    return result;
}

// a * 2^bits for bits of either sign, cut toward zero.
Natural scaled(const Natural& a, int bits) {
    return bits >= 0 ? shifted_left(a, bits) : shifted_right(a, -bits);
}

// a mod 2^bits.
Natural low_bits(const Natural& a, int bits) {
    Natural result = a;
    const auto words = static_cast<std::size_t>((bits + 63) / 64);
    if (result.words.size() > words) {
        result.words.resize(words);
    }
    if (bits % 64 != 0 && result.words.size() == words) {
        result.words.back() &= (uint64_t{1} << (bits % 64)) - 1;
    }
    trim(result);
    return result;
}

Natural power_of_two(int bits) {
    return shifted_left(natural(1), bits);
}

int compare(const Natural& a, const Natural& b) {
    if (a.words.size() != b.words.size()) {
        return a.words.size() < b.words.size() ? -1 : 1;
    }
    for (std::size_t i = a.words.size(); i-- > 0;) {
        if (a.words[i] != b.words[i]) {
            return a.words[i] < b.words[i] ? -1 : 1;
        }
    }
    return 0;
}

Natural add(const Natural& a, const Natural& b) {
    const Natural& longer = a.words.size() >= b.words.size() ? a : b;
    const Natural& shorter = a.words.size() >= b.words.size() ? b : a;
    Natural result;
    result.words.assign(longer.words.size() + 1, 0);
    uint64_t carry = 0;
    for (std::size_t i = 0; i < longer.words.size(); ++i) {
        const Uint128 sum =
            Uint128{longer.words[i]} + (i < shorter.words.size() ? shorter.words[i] : 0) + carry;
        result.words[i] = low_word(sum);
        carry = high_word(sum);
    }
    result.words.back() = carry;
    trim(result);
    return result;
}

// a - b for a >= b.
Natural subtract(const Natural& a, const Natural& b) {
    Natural result = a;
    uint64_t borrow = 0;
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        const uint64_t taken = i < b.words.size() ? b.words[i] : 0;
        const uint64_t word = result.words[i];
        result.words[i] = word - taken - borrow;
        borrow = (word < taken || word - taken < borrow) ? 1 : 0;
    }
    trim(result);
    return result;
}

// |a - b|.
Natural distance(const Natural& a, const Natural& b) {
    return compare(a, b) >= 0 ? subtract(a, b) : subtract(b, a);
}

Natural multiply(const Natural& a, const Natural& b) {
    Natural result;
    if (a.words.empty() || b.words.empty()) {
        return result;
    }
    result.words.assign(a.words.size() + b.words.size(), 0);
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        uint64_t carry = 0;
        for (std::size_t j = 0; j < b.words.size(); ++j) {
            // At most (2^64 - 1)^2 + 2 (2^64 - 1) = 2^128 - 1.
            const Uint128 sum =
                multiply_words(a.words[i], b.words[j]) + result.words[i + j] + carry;
            result.words[i + j] = low_word(sum);
            carry = high_word(sum);
        }
        result.words[i + b.words.size()] = carry;
    }
    trim(result);
    return result;
}

// floor(a / divisor) for a divisor below 2^32, in half words so that no step needs more than
// 64 bits (the same on a 32-bit target).
Natural divided_by_small(const Natural& a, uint64_t divisor) {
    Natural result;
    result.words.assign(a.words.size(), 0);
    uint64_t remainder = 0;
    for (std::size_t i = a.words.size(); i-- > 0;) {
        const uint64_t high = (remainder << 32) | (a.words[i] >> 32);
        const uint64_t high_quotient = high / divisor;
        remainder = high % divisor;
        const uint64_t low = (remainder << 32) | (a.words[i] & 0xffffffffU);
        result.words[i] = (high_quotient << 32) | (low / divisor);
        remainder = low % divisor;
    }
    trim(result);
    return result;
}

// floor(a / divisor) for any divisor above 0, one bit of the quotient at a time.
Natural divided(const Natural& a, const Natural& divisor) {
    Natural quotient;
    quotient.words.assign(a.words.size(), 0);
    std::vector<uint64_t> remainder(divisor.words.size() + 1, 0);
    const std::vector<uint64_t>& d = divisor.words;
    for (int bit = bit_length(a) - 1; bit >= 0; --bit) {
        uint64_t carry = (a.words[static_cast<std::size_t>(bit / 64)] >> (bit % 64)) & 1U;
        for (uint64_t& word : remainder) {
            const uint64_t out = word >> 63;
            word = (word << 1) | carry;
            carry = out;
        }
        // remainder < 2 divisor: at most one subtraction.
        bool at_least = remainder.back() != 0;
        if (!at_least) {
            at_least = true;
            for (std::size_t i = d.size(); i-- > 0;) {
                if (remainder[i] != d[i]) {
                    at_least = remainder[i] > d[i];
                    break;
                }
            }
        }
        if (at_least) {
            uint64_t borrow = 0;
            for (std::size_t i = 0; i < remainder.size(); ++i) {
                const uint64_t taken = i < d.size() ? d[i] : 0;
                const uint64_t word = remainder[i];
                remainder[i] = word - taken - borrow;
                borrow = (word < taken || word - taken < borrow) ? 1 : 0;
            }
            quotient.words[static_cast<std::size_t>(bit / 64)] |= uint64_t{1} << (bit % 64);
        }
    }
    trim(quotient);
    return quotient;
}

// The first `bits` bits of a table, most significant word first, as floor(value * 2^bits) for
// the value 0.b1 b2 b3 ... that the words hold.
template <std::size_t size>
Natural leading_bits(const uint64_t (&table)[size], int bits) {
    const auto words = static_cast<std::size_t>((bits + 63) / 64);
    Natural result;
    result.words.assign(words, 0);
    for (std::size_t i = 0; i < words; ++i) {
        result.words[words - 1 - i] = table[i];
    }
    trim(result);
    return shifted_right(result, static_cast<int>(64 * words) - bits);
}

// The precisions of the Ziv loop, in bits: the working values carry 64 more as fraction bits.
// The largest one is what the tables reach (below).
constexpr int largest_precision = 1536;
constexpr int guard_bits = 64;
// exact_two_over_pi_words hold 2/pi to 2^-3072, exact_half_pi_words pi/2 to 2^-1792.
constexpr int two_over_pi_bits = 64 * static_cast<int>(std::size(exact_two_over_pi_words));
constexpr int half_pi_fraction_bits = 64 * (static_cast<int>(std::size(exact_half_pi_words)) - 1);
static_assert(largest_precision + 2 * guard_bits <= half_pi_fraction_bits);

// pi/2 * 2^fraction cut to a whole number: within 1 of the exact value.
Natural half_pi_at(int fraction) {
    return shifted_right(leading_bits(exact_half_pi_words, half_pi_fraction_bits + 64),
                         half_pi_fraction_bits - fraction);
}

// A positive value magnitude * 2^exponent within error_scale * 2^-fraction of itself
// (relatively): error_scale counts the units of the last fraction bit that the steps add up to.
struct Value {
    Natural magnitude;
    int exponent;
    uint64_t error_scale;
};

// The extended value nearest to the approximated one, when every value within its bound rounds
// the same way; false when the bound straddles a rounding boundary or the magnitude has too few
// bits to tell. As in round_at_shift, a value just below a power of two that rounds up to it
// needs no case of its own.
bool round_value(const Value& value, int fraction, bool negative, ExtendedBits& rounded) {
    const int length = bit_length(value.magnitude);
    const int below = length - 64;  // the bits below the 64 that are kept
    // The bound in units of the magnitude's last bit: error_scale 2^-fraction of a magnitude
    // below 2^length, at most 2^(length - fraction + error_bits).
    const auto error_bits = static_cast<int>(std::bit_width(value.error_scale));
    const int error_shift = std::max(0, length - fraction + error_bits);
    if (below < error_shift + 2) {
        return false;
    }
    const Natural rest = low_bits(value.magnitude, below);
    const Natural half = power_of_two(below - 1);
    if (compare(distance(rest, half), power_of_two(error_shift)) <= 0) {
        return false;
    }
    const Natural kept = shifted_right(value.magnitude, below);
    uint64_t significand = kept.words[0];
    int biased_exponent = length - 1 + value.exponent + ExtendedBits::exponent_bias;
    if (compare(rest, half) > 0) {
        ++significand;
        if (significand == 0) {
            significand = ExtendedBits::integer_bit;
            ++biased_exponent;
        }
    }
    rounded = {significand, static_cast<std::uint16_t>(biased_exponent |
                                                       (negative ? ExtendedBits::sign_bit : 0))};
    return true;
}

// ---- Sine and cosine ----

// sum (-u)^k / divisor_k with divisor_k = divisor_(k-1) * (2k + offset - 1) (2k + offset):
// offset 1 gives 1/(2k + 1)!, offset 0 gives 1/(2k)!. u and the sum have `fraction` fraction
// bits; `terms` receives how many terms were formed, the last one 0.
Natural alternating_factorial_series(const Natural& u, int fraction, int offset, uint64_t& terms) {
    Natural positive = power_of_two(fraction);
    Natural negative;
    Natural term = positive;
    terms = 1;
    for (uint64_t k = 1; !term.words.empty(); ++k) {
        const uint64_t divisor =
            (2 * k + static_cast<uint64_t>(offset) - 1) * (2 * k + static_cast<uint64_t>(offset));
        term = divided_by_small(shifted_right(multiply(term, u), fraction), divisor);
        ++terms;
        if (k % 2 == 1) {
            negative = add(negative, term);
        } else {
            positive = add(positive, term);
        }
    }
    return subtract(positive, negative);
}

// x = (quadrant + f) pi/2 modulo 2 pi with |f| <= 1/2: the quadrant, the sign of f and |f| pi/2 as
// a relative value, for |x| >= pi/4.
struct ReducedArgument {
    Natural magnitude;  // |r| = magnitude * 2^exponent
    int exponent;
    bool negative;
    unsigned quadrant;
};

bool reduce_exact(const Decomposed& x, int fraction, ReducedArgument& reduced) {
    // x 2/pi = m sum b_i 2^(e - i): the bits with i <= e - 2 add multiples of 4, which leave
    // the quadrant as it is. `bits` fraction bits of x 2/pi come from the bits b_i up to
    // i = e + bits; those left out weigh less than m 2^-bits < 2^(53 - bits).
    int bits = fraction + 2 * guard_bits;
    for (;;) {
        const int last = x.exponent + bits;
        if (last > two_over_pi_bits) {
            return false;
        }
        const int first = std::max(1, x.exponent - 1);
        const Natural window =
            low_bits(leading_bits(exact_two_over_pi_words, last), last - first + 1);
        const Natural product = multiply(natural(x.significand), window);
        const auto whole = shifted_right(product, bits);
        const unsigned whole_low =
            whole.words.empty() ? 0U : static_cast<unsigned>(whole.words[0] & 3U);
        Natural turn_fraction = low_bits(product, bits);
        reduced.quadrant = whole_low;
        reduced.negative = false;
        if (compare(turn_fraction, power_of_two(bits - 1)) >= 0) {
            reduced.quadrant = (whole_low + 1) & 3U;
            reduced.negative = true;
            turn_fraction = subtract(power_of_two(bits), turn_fraction);
        }
        // Within 2^53 units of its last bit: relatively 2^-(fraction + 2) once it has
        // fraction + 56 bits.
        const int length = bit_length(turn_fraction);
        if (length >= fraction + 56) {
            // |f| cut to its first fraction + 64 bits, times pi/2 to 2^-(fraction + 64).
            const int cut = length - (fraction + guard_bits);
            reduced.magnitude =
                multiply(shifted_right(turn_fraction, cut), half_pi_at(fraction + guard_bits));
            reduced.exponent = cut - bits - (fraction + guard_bits);
            return true;
        }
        bits += fraction + 56 - length + guard_bits;
    }
}

bool sine_or_cosine_at(Function function, double radians, int precision, ExtendedBits& rounded) {
    const int fraction = precision + guard_bits;
    const bool x_negative = radians < 0;
    const double magnitude = x_negative ? -radians : radians;
    const Decomposed x = decompose(magnitude);
    ReducedArgument r;
    if (magnitude < quarter_pi_below) {
        r = {natural(x.significand), x.exponent, false, 0};
    } else if (!reduce_exact(x, fraction, r)) {
        throw std::logic_error("the exact reduction ran out of bits of 2/pi");
    }
    // u = r^2 with `fraction` fraction bits, cut: within 1 unit, and 0.63 from r's error.
    const Natural u = scaled(multiply(r.magnitude, r.magnitude), 2 * r.exponent + fraction);
    const QuadrantSigns signs = quadrant_signs(r.quadrant, r.negative, x_negative);
    const bool of_cosine = (function == Function::cosine) != signs.odd;
    uint64_t terms = 0;
    Value value;
    if (of_cosine) {
        value = {alternating_factorial_series(u, fraction, 0, terms), -fraction, 0};
    } else {
        const Natural series = alternating_factorial_series(u, fraction, 1, terms);
        value = {multiply(r.magnitude, series), r.exponent - fraction, 0};
    }
    // Each term within 2.5 units, the tail within one more; the sine's series is at least 0.89
    // and the cosine at least 0.707, and r adds half a unit: 5 (terms + 1) units relatively.
    value.error_scale = 5 * (terms + 1);
    return round_value(value, fraction,
                       function == Function::cosine ? signs.cosine_negative : signs.sine_negative,
                       rounded);
}

// ---- Arc tangent ----

// atan x = (x / (1 + x^2)) sum_k c_k y^k with y = x^2 / (1 + x^2), c_0 = 1 and
// c_k = c_(k-1) 2k / (2k + 1) (Euler's series); for x > 1 the same of 1/x, whose factor
// x / (1 + x^2) is the same and whose y is 1 / (1 + x^2). y <= 1/2 either way.
bool arc_tangent_at(double value, int precision, ExtendedBits& rounded) {
    const int fraction = precision + guard_bits;
    const bool negative = value < 0;
    const double magnitude = negative ? -value : value;
    const Natural half_pi = half_pi_at(fraction);
    if (magnitude > 0x1.fffffffffffffp1023) {  // infinity: pi/2
        return round_value({half_pi, -fraction, 2}, fraction, negative, rounded);
    }
    const Decomposed x = decompose(magnitude);
    // x^2 = square / unit, 1 + x^2 = denominator / unit, x unit = numerator, all whole numbers.
    const int e = x.exponent;
    const Natural m = natural(x.significand);
    const Natural square = shifted_left(multiply(m, m), e >= 0 ? 2 * e : 0);
    const Natural unit = power_of_two(e >= 0 ? 0 : -2 * e);
    const Natural denominator = add(unit, square);
    const Natural numerator = shifted_left(m, e >= 0 ? e : -e);
    const bool above_one = magnitude > 1.0;

    // The factor g = numerator / denominator to fraction + 63 bits: g = factor 2^-shift.
    const int shift = fraction + guard_bits + bit_length(denominator) - bit_length(numerator);
    const Natural factor = divided(shifted_left(numerator, shift), denominator);
    // y with `fraction` fraction bits, cut: within 1 unit.
    const Natural y = divided(shifted_left(above_one ? unit : square, fraction), denominator);

    // The series; every term is positive and each is at most half the one before.
    Natural sum = power_of_two(fraction);
    Natural term = sum;
    uint64_t terms = 1;
    for (uint64_t k = 1; !term.words.empty(); ++k) {
        term = divided_by_small(
            multiply(shifted_right(multiply(term, y), fraction), natural(2 * k)), 2 * k + 1);
        sum = add(sum, term);
        ++terms;
    }
    // Each term within 6 units, the tail within 12: 6 terms + 12 units of the sum, which is at
    // least 1; the factor adds 2^-63 relatively.
    if (!above_one) {
        return round_value({multiply(factor, sum), -shift - fraction, 6 * terms + 13}, fraction,
                           negative, rounded);
    }
    // pi/2 - atan(1/x): atan(1/x) <= pi/4 within 5 terms + 11 units, pi/2 within 1, on a result
    // of at least pi/4: 7 terms + 16 units relatively.
    const Natural reciprocal_arc_tangent = shifted_right(multiply(factor, sum), shift);
    return round_value({subtract(half_pi, reciprocal_arc_tangent), -fraction, 7 * terms + 16},
                       fraction, negative, rounded);
}

}  // namespace

ExtendedBits exact_value(Function function, double argument) {
    return correctly_rounded_exact(function, argument);
}

}  // namespace crmath

ExtendedBits correctly_rounded_exact(CorrectlyRounded function, double argument, int first_bits) {
    using crmath::Function;
    const double magnitude = argument < 0 ? -argument : argument;
    constexpr ExtendedBits default_not_a_number{ExtendedBits::integer_bit | ExtendedBits::quiet_bit,
                                                ExtendedBits::exponent_mask};
    if (magnitude != magnitude ||
        (function != Function::arc_tangent && !(magnitude <= 0x1.fffffffffffffp1023))) {
        return default_not_a_number;
    }
    // The arguments whose value rounds to themselves, or the cosine's to 1 (the section
    // "correctly_rounded_fixed.hpp" of numeric/correctly_rounded.md).
    if (function == Function::arc_tangent ? magnitude < 0x1p-33 : magnitude < 0x1p-32) {
        return function == Function::cosine
                   ? ExtendedBits{ExtendedBits::integer_bit, ExtendedBits::exponent_bias}
                   : widen(argument);
    }
    for (int precision = std::max(first_bits, 32);; precision *= 2) {
        precision = std::min(precision, crmath::largest_precision);
        ExtendedBits rounded;
        if (function == Function::arc_tangent
                ? crmath::arc_tangent_at(argument, precision, rounded)
                : crmath::sine_or_cosine_at(function, argument, precision, rounded)) {
            return rounded;
        }
        if (precision == crmath::largest_precision) {
            throw std::logic_error("the exact evaluation could not decide a rounding");
        }
        ++crmath::exact_raise_count;
    }
}

std::uint64_t correctly_rounded_slow_evaluations() {
    return crmath::slow_evaluation_count;
}

std::uint64_t correctly_rounded_fallbacks() {
    return crmath::fallback_count;
}

std::uint64_t correctly_rounded_exact_raises() {
    return crmath::exact_raise_count;
}

}  // namespace varnosk::numeric

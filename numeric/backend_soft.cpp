// The soft backend's steps on integers: each result formed exactly (or with the bits below its
// last 64 kept as a sticky tail), then rounded once.
#include "numeric/backend_soft.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "numeric/correctly_rounded.hpp"
#include "numeric/uint128.hpp"

namespace varnosk::numeric {

namespace {

constexpr int bias = ExtendedBits::exponent_bias;
constexpr int infinity_exponent = ExtendedBits::exponent_mask;
// A finite value in the steps is significand * 2^(exponent - scale), its significand
// normalized (bit 63 set) and its exponent the biased one; a subnormal's is below 1.
constexpr int scale = bias + 63;
constexpr std::uint64_t top_bit = ExtendedBits::integer_bit;
// The bits below a significand, left-aligned: this is half of its last place.
constexpr std::uint64_t half = top_bit;

using soft_flags::division_by_zero;
using soft_flags::inexact;
using soft_flags::invalid;
using soft_flags::overflow;
using soft_flags::underflow;

// The flags of a step where nobody reads them: nothing is kept.
struct NoFlags {
    constexpr NoFlags& operator|=(unsigned /*flags*/) { return *this; }
};

struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

constexpr ExtendedBits make(bool negative, int exponent_field, std::uint64_t significand) {
    return {significand,
            static_cast<std::uint16_t>((negative ? unsigned{ExtendedBits::sign_bit} : 0u) |
                                       static_cast<unsigned>(exponent_field))};
}

constexpr ExtendedBits default_nan =
    make(true, infinity_exponent, ExtendedBits::integer_bit | ExtendedBits::quiet_bit);

constexpr ExtendedBits infinity(bool negative) {
    return make(negative, infinity_exponent, top_bit);
}

// A normal operand: the common case, taken without a look at the other classes.
constexpr bool is_normal(ExtendedBits a) {
    return static_cast<unsigned>(a.biased_exponent() - 1) < unsigned{infinity_exponent - 1} &&
           (a.significand & top_bit) != 0;
}

constexpr Unpacked unpack_normal(ExtendedBits a) {
    return {a.negative(), a.biased_exponent(), a.significand};
}

// A finite operand whose significand is not zero, normalized: a subnormal (or an encoding of
// the same value with the integer bit out of place) comes out with an exponent below 1.
Unpacked unpack(ExtendedBits a) {
    const int shift = std::countl_zero(a.significand);
    return {a.negative(), std::max(a.biased_exponent(), 1) - shift, a.significand << shift};
}

// A finite value of the extended format with a significand of zero.
constexpr bool is_zero_value(ExtendedBits a) {
    return a.significand == 0 && a.biased_exponent() != infinity_exponent;
}

bool is_signalling(ExtendedBits a) {
    return a.is_nan() && (a.significand & ExtendedBits::quiet_bit) == 0;
}

ExtendedBits quiet(ExtendedBits a) {
    a.significand |= ExtendedBits::quiet_bit;
    return a;
}

// The not-a-number that an operation with at least one not-a-number operand gives; a
// signalling one is an invalid operation.
template <class Flags>
[[gnu::noinline]] ExtendedBits propagated(ExtendedBits a, ExtendedBits b, Flags& flags) {
    if (is_signalling(a) || is_signalling(b)) {
        flags |= invalid;
    }
    if (!b.is_nan()) {
        return quiet(a);
    }
    if (!a.is_nan()) {
        return quiet(b);
    }
    const bool a_quiet = (a.significand & ExtendedBits::quiet_bit) != 0;
    const bool b_quiet = (b.significand & ExtendedBits::quiet_bit) != 0;
    if (a_quiet != b_quiet) {
        return a_quiet ? a : b;
    }
    if (a.significand != b.significand) {
        return quiet(a.significand > b.significand ? a : b);
    }
    return quiet(a.negative() ? b : a);
}

// The value (significand + rest / 2^64) * 2^(exponent - scale), significand normalized, rounded
// below the smallest normal value to the subnormal's precision. The hardware calls a result
// tiny when, rounded to 64 bits with an unbounded exponent, it lies below 2^-16382; a tiny
// result raises underflow only when it is inexact.
template <class Flags>
[[gnu::noinline]] ExtendedBits rounded_subnormal(bool negative, int exponent,
                                                 std::uint64_t significand, std::uint64_t rest,
                                                 Flags& flags) {
    const bool tiny = !(exponent == 0 && significand == ~std::uint64_t{0} && rest >= half);
    const int shift = 1 - exponent;  // at least 1
    std::uint64_t kept = 0;
    std::uint64_t cut = 0;  // the bits shifted out, left-aligned, the lowest one sticky
    bool sticky = false;
    if (shift < 64) {
        kept = significand >> shift;
        cut = (significand << (64 - shift)) | (rest >> shift);
        sticky = (rest << (64 - shift)) != 0;
    } else if (shift < 128) {
        cut = significand >> (shift - 64);
        sticky = rest != 0 || (shift > 64 && (significand << (128 - shift)) != 0);
    } else {
        sticky = true;
    }
    if (sticky) {
        cut |= 1;
    }
    if (cut != 0) {
        flags |= inexact;
        if (tiny) {
            flags |= underflow;
        }
        if (cut > half || (cut == half && (kept & 1) != 0)) {
            ++kept;  // up to 2^63: the smallest normal value, whose exponent field is 1
        }
    }
    return make(negative, (kept & top_bit) != 0 ? 1 : 0, kept);
}

// The value (significand + rest / 2^64) * 2^(exponent - scale), significand normalized,
// rounded once to nearest with ties to even.
template <class Flags>
[[gnu::always_inline]] inline ExtendedBits rounded(bool negative, int exponent,
                                                   std::uint64_t significand, std::uint64_t rest,
                                                   Flags& flags) {
    if (exponent < 1) [[unlikely]] {
        return rounded_subnormal(negative, exponent, significand, rest, flags);
    }
    if (rest != 0) {
        flags |= inexact;
    }
    // Up by one above half a place, and at half a place to even: without a branch, as the
    // direction is the data's.
    significand += static_cast<std::uint64_t>(rest > half) |
                   (static_cast<std::uint64_t>(rest == half) & significand & 1);
    if (significand == 0) [[unlikely]] {  // the carry out of 2^64 - 1
        significand = top_bit;
        ++exponent;
    }
    if (exponent >= infinity_exponent) [[unlikely]] {
        flags |= overflow | inexact;
        return infinity(negative);
    }
    return make(negative, exponent, significand);
}

// An exact value of the format in its canonical encoding.
template <class Flags>
ExtendedBits exact(Unpacked x, Flags& flags) {
    return rounded(x.negative, x.exponent, x.significand, 0, flags);
}

// The sum of two finite values whose significands are not zero.
template <class Flags>
[[gnu::always_inline]] inline ExtendedBits add_unpacked(Unpacked x, Unpacked y, Flags& flags) {
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
        std::swap(x, y);  // x has the larger magnitude
    }
    const int distance = x.exponent - y.exponent;
    // y aligned to x: 64 bits and 64 below them, the bits beyond those ORed into the lowest.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    if (distance == 0) {
        high = y.significand;
    } else if (distance < 64) {
        high = y.significand >> distance;
        low = y.significand << (64 - distance);
    } else if (distance < 128) {
        low = y.significand >> (distance - 64);
        if (distance > 64 && (y.significand << (128 - distance)) != 0) {
            low |= 1;
        }
    } else {
        low = 1;
    }
    int exponent = x.exponent;
    if (x.negative == y.negative) {
        std::uint64_t sum = x.significand + high;
        // A carry (2^64 + sum) moves the sum one place down, its last bit kept sticky: without
        // a branch, as the operands decide it.
        const auto carry = static_cast<std::uint64_t>(sum < high);
        low = (low >> carry) | ((sum << 63) & (0 - carry)) | (low & carry);
        sum = (sum >> carry) | (top_bit & (0 - carry));
        exponent += static_cast<int>(carry);
        return rounded(x.negative, exponent, sum, low, flags);
    }
    // The difference is exact where the alignment lost no bits; where it did (a distance of 2
    // or more), it needs at most one place of normalization, above the sticky bit.
    std::uint64_t difference_low = std::uint64_t{0} - low;
    std::uint64_t difference = x.significand - high - (low != 0 ? 1 : 0);
    if (difference == 0) {
        if (difference_low == 0) {
            return make(false, 0, 0);  // x - x is +0 when rounding to nearest
        }
        difference = difference_low;
        difference_low = 0;
        exponent -= 64;
    }
    const int shift = std::countl_zero(difference);
    difference = (difference << shift) | ((difference_low >> 1) >> (63 - shift));
    difference_low <<= shift;
    exponent -= shift;
    return rounded(x.negative, exponent, difference, difference_low, flags);
}

template <class Flags>
[[gnu::noinline]] ExtendedBits add_special(ExtendedBits a, ExtendedBits b, Flags& flags) {
    if (a.is_nan() || b.is_nan()) {
        return propagated(a, b, flags);
    }
    const bool a_infinite = a.is_infinity();
    const bool b_infinite = b.is_infinity();
    if (a_infinite || b_infinite) {
        if (a_infinite && b_infinite && a.negative() != b.negative()) {
            flags |= invalid;
            return default_nan;
        }
        return infinity(a_infinite ? a.negative() : b.negative());
    }
    if (is_zero_value(a) || is_zero_value(b)) {
        if (is_zero_value(a) && is_zero_value(b)) {
            return make(a.negative() && b.negative(), 0, 0);
        }
        return exact(unpack(is_zero_value(a) ? b : a), flags);
    }
    return add_unpacked(unpack(a), unpack(b), flags);
}

template <class Flags>
[[gnu::always_inline]] inline ExtendedBits add_step(ExtendedBits a, ExtendedBits b, Flags& flags) {
    if (is_normal(a) && is_normal(b)) [[likely]] {
        return add_unpacked(unpack_normal(a), unpack_normal(b), flags);
    }
    return add_special(a, b, flags);
}

template <class Flags>
[[gnu::always_inline]] inline ExtendedBits subtract_step(ExtendedBits a, ExtendedBits b,
                                                         Flags& flags) {
    if (a.is_nan() || b.is_nan()) [[unlikely]] {
        return propagated(a, b, flags);  // the not-a-number keeps its sign
    }
    b.sign_exponent ^= ExtendedBits::sign_bit;
    return add_step(a, b, flags);
}

// The product of two finite values whose significands are not zero.
template <class Flags>
[[gnu::always_inline]] inline ExtendedBits multiply_unpacked(Unpacked x, Unpacked y, Flags& flags) {
    const Uint128 product = multiply_words(x.significand, y.significand);
    auto high = static_cast<std::uint64_t>(product >> 64);
    auto low = static_cast<std::uint64_t>(product);
    // A product below 2^127 moves up one place: without a branch, as half the products do.
    const int shift = static_cast<int>(~high >> 63);
    high = (high << shift) | ((low >> 63) & static_cast<std::uint64_t>(shift));
    low <<= shift;
    const int exponent = x.exponent + y.exponent - bias + 1 - shift;
    return rounded(x.negative != y.negative, exponent, high, low, flags);
}

template <class Flags>
[[gnu::noinline]] ExtendedBits multiply_special(ExtendedBits a, ExtendedBits b, Flags& flags) {
    if (a.is_nan() || b.is_nan()) {
        return propagated(a, b, flags);
    }
    const bool negative = a.negative() != b.negative();
    if (a.is_infinity() || b.is_infinity()) {
        if (is_zero_value(a) || is_zero_value(b)) {
            flags |= invalid;
            return default_nan;
        }
        return infinity(negative);
    }
    if (is_zero_value(a) || is_zero_value(b)) {
        return make(negative, 0, 0);
    }
    return multiply_unpacked(unpack(a), unpack(b), flags);
}

// (high * 2^64 + low) / divisor and its remainder, for high < divisor and a divisor of at
// least 2^63.
inline std::uint64_t divide_words(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                  std::uint64_t& remainder) {
#if defined(__x86_64__)
    std::uint64_t quotient = 0;
    asm("divq %[divisor]"
        : "=a"(quotient), "=d"(remainder)
        : "a"(low), "d"(high), [divisor] "rm"(divisor)
        : "cc");
    return quotient;
#else
    // Two digits of 32 bits by the long division of Hacker's Delight (divlu), each estimated
    // from the divisor's top digit and corrected at most twice.
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    const std::uint64_t divisor_high = divisor >> 32;
    const std::uint64_t divisor_low = divisor & (base - 1);
    const std::uint64_t low_high = low >> 32;
    const std::uint64_t low_low = low & (base - 1);
    std::uint64_t quotient_high = high / divisor_high;
    std::uint64_t estimate_remainder = high - quotient_high * divisor_high;
    while (quotient_high >= base ||
           quotient_high * divisor_low > base * estimate_remainder + low_high) {
        --quotient_high;
        estimate_remainder += divisor_high;
        if (estimate_remainder >= base) {
            break;
        }
    }
    const std::uint64_t middle = high * base + low_high - quotient_high * divisor;
    std::uint64_t quotient_low = middle / divisor_high;
    estimate_remainder = middle - quotient_low * divisor_high;
    while (quotient_low >= base ||
           quotient_low * divisor_low > base * estimate_remainder + low_low) {
        --quotient_low;
        estimate_remainder += divisor_high;
        if (estimate_remainder >= base) {
            break;
        }
    }
    remainder = middle * base + low_low - quotient_low * divisor;
    return quotient_high * base + quotient_low;
#endif
}

// The bits below a quotient or a root, from its remainder: zero, below, at or above one half
// of the last place (at is never a root's).
constexpr std::uint64_t rest_of(bool nonzero, bool above_half, bool at_half) {
    return (static_cast<std::uint64_t>(above_half || at_half) << 63) |
           static_cast<std::uint64_t>(above_half || (nonzero && !at_half));
}

// The quotient of two finite values whose significands are not zero.
template <class Flags>
[[gnu::always_inline]] inline ExtendedBits divide_unpacked(Unpacked x, Unpacked y, Flags& flags) {
    // A dividend at least the divisor moves down one place, so that the quotient has 64 bits:
    // without a branch, as half the quotients do.
    const auto shift = static_cast<std::uint64_t>(x.significand >= y.significand);
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = divide_words(
        x.significand >> shift, (x.significand << 63) & (0 - shift), y.significand, remainder);
    const int exponent = x.exponent - y.exponent + bias - 1 + static_cast<int>(shift);
    const std::uint64_t other = y.significand - remainder;  // twice the remainder against y
    const std::uint64_t rest = rest_of(remainder != 0, remainder > other, remainder == other);
    return rounded(x.negative != y.negative, exponent, quotient, rest, flags);
}

template <class Flags>
[[gnu::noinline]] ExtendedBits divide_special(ExtendedBits a, ExtendedBits b, Flags& flags) {
    if (a.is_nan() || b.is_nan()) {
        return propagated(a, b, flags);
    }
    const bool negative = a.negative() != b.negative();
    const bool a_infinite = a.is_infinity();
    const bool b_infinite = b.is_infinity();
    if ((a_infinite && b_infinite) || (is_zero_value(a) && is_zero_value(b))) {
        flags |= invalid;
        return default_nan;
    }
    if (a_infinite) {
        return infinity(negative);
    }
    if (b_infinite || is_zero_value(a)) {
        return make(negative, 0, 0);
    }
    if (is_zero_value(b)) {
        flags |= division_by_zero;
        return infinity(negative);
    }
    return divide_unpacked(unpack(a), unpack(b), flags);
}

Uint128 square(std::uint64_t v) {
    return multiply_words(v, v);
}

// The whole square root of high * 2^64 + low, for high >= 2^62.
std::uint64_t whole_square_root(std::uint64_t high, std::uint64_t low) {
    const Uint128 value = (Uint128{high} << 64) | Uint128{low};
    // A first guess from the top word, within some 2^12 of the root; one Newton step from it
    // lands within one of the root (the guess's error squared over twice the root). The integer
    // checks below decide every bit, whatever the guess was.
    std::uint64_t root = ~std::uint64_t{0};
    const double guess = std::sqrt(static_cast<double>(high)) * 0x1p32;
    if (guess < 0x1p64) {
        root = static_cast<std::uint64_t>(guess);
    }
    if (root > high) {
        std::uint64_t remainder = 0;
        const std::uint64_t quotient = divide_words(high, low, root, remainder);
        root = (root >> 1) + (quotient >> 1) + (root & quotient & 1);
    }
    while (square(root) > value) {
        --root;
    }
    while (root != ~std::uint64_t{0} && square(root + 1) <= value) {
        ++root;
    }
    return root;
}

// The square root of a positive finite value whose significand is not zero: never beyond the
// normal range, never a tie.
template <class Flags>
[[gnu::always_inline]] inline ExtendedBits square_root_unpacked(Unpacked x, Flags& flags) {
    // x = significand * 2^(exponent - scale) = m * 2^(2k) for m the significand shifted up by
    // 63 or 64 places, in [2^126, 2^128): its root has 64 bits.
    const int shift = ((x.exponent - scale - 64) & 1) != 0 ? 63 : 64;
    const std::uint64_t high = shift == 64 ? x.significand : x.significand >> 1;
    const std::uint64_t low = shift == 64 ? 0 : x.significand << 63;
    const std::uint64_t root = whole_square_root(high, low);
    const Uint128 remainder = ((Uint128{high} << 64) | Uint128{low}) - square(root);
    const std::uint64_t rest = rest_of(remainder != Uint128{0}, remainder > Uint128{root}, false);
    return rounded(false, (x.exponent - scale - shift) / 2 + scale, root, rest, flags);
}

template <class Flags>
ExtendedBits square_root_step(ExtendedBits a, Flags& flags) {
    if (is_normal(a) && !a.negative()) [[likely]] {
        return square_root_unpacked(unpack_normal(a), flags);
    }
    if (a.is_nan()) {
        return propagated(a, a, flags);
    }
    if (is_zero_value(a)) {
        return make(a.negative(), 0, 0);
    }
    if (a.negative()) {
        flags |= invalid;
        return default_nan;
    }
    if (a.is_infinity()) {
        return a;
    }
    return square_root_unpacked(unpack(a), flags);
}

// ---- The decimal read ----

// A natural number of up to 17,000 bits in 32-bit digits, least significant first: enough for
// every decimal of up to decimal_digit_limit digits that the extended range can tell from an
// infinity or a zero, and for its power of ten.
class Natural {
  public:
    static constexpr int capacity = 544;

    [[nodiscard]] bool is_zero() const { return size_ == 0; }
    [[nodiscard]] int bit_length() const {
        return size_ == 0 ? 0
                          : 32 * (size_ - 1) + static_cast<int>(std::bit_width(digits_[size_ - 1]));
    }

    // this * factor + addend
    void multiply_add(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t product = std::uint64_t{digits_[i]} * factor + carry;
            digits_[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            digits_[size_++] = static_cast<std::uint32_t>(carry);
        }
    }
    void multiply_by_power_of_ten(int exponent) {
        for (; exponent >= 9; exponent -= 9) {
            multiply_add(1000000000, 0);
        }
        std::uint32_t rest = 1;
        for (; exponent > 0; --exponent) {
            rest *= 10;
        }
        multiply_add(rest, 0);
    }
    void shift_left(int places) {
        if (size_ == 0 || places == 0) {
            return;
        }
        const int whole = places / 32;
        const int part = places % 32;
        digits_[size_] = 0;
        for (int i = size_; i >= 0; --i) {
            const std::uint64_t pair =
                (std::uint64_t{digits_[i]} << 32) | (i > 0 ? digits_[i - 1] : 0u);
            digits_[i + whole] = static_cast<std::uint32_t>(pair >> (32 - part));
        }
        std::fill(digits_, digits_ + whole, 0u);
        size_ += whole + 1;
        trim();
    }
    // The bits from index - 1 down, 64 of them, left-aligned; whether any bit below them is set.
    [[nodiscard]] std::uint64_t bits_below(int index, bool& sticky) const {
        // Three digits from the one that holds bit index - 64, then shifted into place.
        const int start = index - 64;
        const int first = start >= 0 ? start / 32 : -((31 - start) / 32);
        const std::uint64_t low_digits = digit(first) | (std::uint64_t{digit(first + 1)} << 32);
        const std::uint64_t third = digit(first + 2);
        const int offset = start - 32 * first;  // 0 to 31
        std::uint64_t word = low_digits >> offset;
        if (offset != 0) {
            word |= third << (64 - offset);
        }
        sticky = false;
        for (int i = 0; i < size_ && 32 * i < index - 64; ++i) {
            const int below = index - 64 - 32 * i;  // bits of this digit below the word
            const std::uint32_t mask =
                below >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << below) - 1;
            if ((digits_[i] & mask) != 0) {
                sticky = true;
            }
        }
        return word;
    }

    // The quotient of this by a divisor of at least two digits whose top bit is set, when it
    // has at most four digits (into quotient, least significant first); this keeps the
    // remainder.
    void divide(const Natural& divisor, std::uint32_t (&quotient)[4]) {
        constexpr std::uint64_t base = std::uint64_t{1} << 32;
        const int n = divisor.size_;
        const std::uint32_t* v = divisor.digits_;
        std::fill(digits_ + size_, digits_ + n + 4, 0u);  // the dividend as n + 4 digits
        std::uint32_t* u = digits_;
        for (int j = 3; j >= 0; --j) {
            const std::uint64_t top = (std::uint64_t{u[j + n]} << 32) | u[j + n - 1];
            std::uint64_t estimate = top / v[n - 1];
            std::uint64_t estimate_remainder = top - estimate * v[n - 1];
            while (estimate >= base ||
                   estimate * v[n - 2] > ((estimate_remainder << 32) | u[j + n - 2])) {
                --estimate;
                estimate_remainder += v[n - 1];
                if (estimate_remainder >= base) {
                    break;
                }
            }
            // u[j .. j + n] -= estimate * v; one too many, and v goes back once.
            std::uint64_t carry = 0;
            std::int64_t borrow = 0;
            for (int i = 0; i < n; ++i) {
                const std::uint64_t product = estimate * v[i] + carry;
                carry = product >> 32;
                const std::int64_t difference = std::int64_t{u[i + j]} - borrow -
                                                static_cast<std::int64_t>(product & (base - 1));
                u[i + j] = static_cast<std::uint32_t>(difference);
                borrow = difference < 0 ? 1 : 0;
            }
            const std::int64_t difference =
                std::int64_t{u[j + n]} - borrow - static_cast<std::int64_t>(carry);
            u[j + n] = static_cast<std::uint32_t>(difference);
            if (difference < 0) {
                --estimate;
                std::uint64_t sum_carry = 0;
                for (int i = 0; i < n; ++i) {
                    const std::uint64_t sum = std::uint64_t{u[i + j]} + v[i] + sum_carry;
                    u[i + j] = static_cast<std::uint32_t>(sum);
                    sum_carry = sum >> 32;
                }
                u[j + n] = static_cast<std::uint32_t>(u[j + n] + sum_carry);
            }
            quotient[j] = static_cast<std::uint32_t>(estimate);
        }
        size_ = n + 4;
        trim();
    }

  private:
    [[nodiscard]] std::uint32_t digit(int index) const {
        return index >= 0 && index < size_ ? digits_[index] : 0u;
    }
    void trim() {
        while (size_ > 0 && digits_[size_ - 1] == 0) {
            --size_;
        }
    }

    std::uint32_t digits_[capacity + 1] = {};
    int size_ = 0;
};

// digits * 10^power_of_ten, the digits a natural number of digit_count decimal digits whose
// first is not 0, rounded once.
ExtendedBits decimal_value(const Natural& digits, int digit_count, long power_of_ten) {
    NoFlags flags;
    // At least 10^4933, beyond the largest finite value; below 10^-4952, less than half the
    // smallest subnormal.
    if (digit_count - 1 + power_of_ten > 4932) {
        return infinity(false);
    }
    if (digit_count + power_of_ten < -4952) {
        return make(false, 0, 0);
    }
    if (power_of_ten >= 0) {
        Natural value = digits;
        value.multiply_by_power_of_ten(static_cast<int>(power_of_ten));
        // value = the 64 bits from its top down, then the rest, times 2^(length - 64).
        const int length = value.bit_length();
        bool sticky = false;
        const std::uint64_t significand = value.bits_below(length, sticky);
        std::uint64_t rest = value.bits_below(length - 64, sticky);
        if (sticky) {
            rest |= 1;
        }
        return rounded(false, length - 64 + scale, significand, rest, flags);
    }
    // digits * 2^shift / 10^-power_of_ten, a quotient in (2^94, 2^96): three digits of 32 bits
    // by long division, each estimated from the top digits and corrected (Knuth's algorithm D).
    Natural divisor;
    divisor.multiply_add(1, 1);
    divisor.multiply_by_power_of_ten(static_cast<int>(-power_of_ten));
    const int shift = 95 - (digits.bit_length() - divisor.bit_length());
    // The dividend and the divisor shifted alike (which keeps the quotient): the divisor's top
    // bit at the top of its digit and at least two digits.
    divisor.shift_left(std::max(0, -shift));
    const int normalize = (32 - divisor.bit_length() % 32) % 32 + 32;
    divisor.shift_left(normalize);
    Natural remainder = digits;
    remainder.shift_left(std::max(0, shift) + normalize);
    std::uint32_t quotient_digits[4] = {};
    remainder.divide(divisor, quotient_digits);
    const std::uint64_t quotient_high = quotient_digits[2];
    const std::uint64_t quotient = (std::uint64_t{quotient_digits[1]} << 32) | quotient_digits[0];
    // The quotient's top 64 bits, the 31 or 32 below them and the remainder as the rest.
    const int extra = static_cast<int>(std::bit_width(quotient_high));  // 31 or 32
    const std::uint64_t significand = (quotient_high << (64 - extra)) | (quotient >> extra);
    std::uint64_t rest = quotient << (64 - extra);
    if (!remainder.is_zero()) {
        rest |= 1;
    }
    return rounded(false, scale + extra - shift, significand, rest, flags);
}

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

// The steps of one operation, with or without the flags.
template <class Flags>
ExtendedBits multiply_step(ExtendedBits a, ExtendedBits b, Flags& flags) {
    if (is_normal(a) && is_normal(b)) [[likely]] {
        return multiply_unpacked(unpack_normal(a), unpack_normal(b), flags);
    }
    return multiply_special(a, b, flags);
}

template <class Flags>
ExtendedBits divide_step(ExtendedBits a, ExtendedBits b, Flags& flags) {
    if (is_normal(a) && is_normal(b)) [[likely]] {
        return divide_unpacked(unpack_normal(a), unpack_normal(b), flags);
    }
    return divide_special(a, b, flags);
}

}  // namespace

ExtendedBits SoftBackend::add(Raw a, Raw b) {
    NoFlags flags;
    return add_step(a, b, flags);
}
ExtendedBits SoftBackend::subtract(Raw a, Raw b) {
    NoFlags flags;
    return subtract_step(a, b, flags);
}
ExtendedBits SoftBackend::multiply(Raw a, Raw b) {
    NoFlags flags;
    return multiply_step(a, b, flags);
}
ExtendedBits SoftBackend::divide(Raw a, Raw b) {
    NoFlags flags;
    return divide_step(a, b, flags);
}
ExtendedBits SoftBackend::square_root(Raw a) {
    NoFlags flags;
    return square_root_step(a, flags);
}

ExtendedBits SoftBackend::add(Raw a, Raw b, unsigned& flags) {
    return add_step(a, b, flags);
}
ExtendedBits SoftBackend::subtract(Raw a, Raw b, unsigned& flags) {
    return subtract_step(a, b, flags);
}
ExtendedBits SoftBackend::multiply(Raw a, Raw b, unsigned& flags) {
    return multiply_step(a, b, flags);
}
ExtendedBits SoftBackend::divide(Raw a, Raw b, unsigned& flags) {
    return divide_step(a, b, flags);
}
ExtendedBits SoftBackend::square_root(Raw a, unsigned& flags) {
    return square_root_step(a, flags);
}

// The correctly rounded functions, which the x87 backend shares: the same bits on both.
ExtendedBits SoftBackend::sine(double a) {
    return correctly_rounded_sin(a);
}
ExtendedBits SoftBackend::cosine(double a) {
    return correctly_rounded_cos(a);
}
ExtendedBits SoftBackend::arc_tangent(double a) {
    return correctly_rounded_atan(a);
}

ExtendedBits SoftBackend::from_decimal(const char* text) {
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text++ == '-';
    }
    Natural digits;
    int digit_count = 0;
    long power_of_ten = 0;
    bool tail = false;  // a digit beyond the limit that is not 0
    bool seen_point = false;
    for (; is_decimal_digit(*text) || (*text == '.' && !seen_point); ++text) {
        if (*text == '.') {
            seen_point = true;
            continue;
        }
        if (seen_point) {
            --power_of_ten;  // a digit after the point counts a tenth of the one before it
        }
        if (digit_count == 0 && *text == '0') {
            continue;
        }
        if (digit_count < decimal_digit_limit) {
            digits.multiply_add(10, static_cast<std::uint32_t>(*text - '0'));
            ++digit_count;
        } else {
            tail = tail || *text != '0';
            ++power_of_ten;
        }
    }
    if (tail) {
        // One more digit stands for the tail: the value lies strictly between its neighbours.
        digits.multiply_add(10, 1);
        ++digit_count;
        --power_of_ten;
    }
    if (*text == 'e' || *text == 'E') {
        ++text;
        bool exponent_negative = false;
        if (*text == '+' || *text == '-') {
            exponent_negative = *text++ == '-';
        }
        long exponent = 0;
        for (; is_decimal_digit(*text); ++text) {
            exponent = std::min(exponent * 10 + (*text - '0'), 100000L);
        }
        power_of_ten += exponent_negative ? -exponent : exponent;
    }
    ExtendedBits value =
        digit_count == 0 ? make(false, 0, 0) : decimal_value(digits, digit_count, power_of_ten);
    if (negative) {
        value.sign_exponent ^= ExtendedBits::sign_bit;
    }
    return value;
}

}  // namespace varnosk::numeric

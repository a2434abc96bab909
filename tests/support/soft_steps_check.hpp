// The five soft steps (add, subtract, multiply, divide, square root) against the x87 hardware,
// bits and exception flags: operands drawn across every class of the format, the hardware's
// step beside the soft one, and a digest of the soft results that a machine without the x87
// format compares with the hardware's. The ctest suite and the long proof share it.
#pragma once

#include <cstdint>
#include <random>

#include "numeric/backend_soft.hpp"
#include "numeric/backend_x87.hpp"
#include "numeric/extended_bits.hpp"

#if VARNOSK_HAVE_X87
#include <cfenv>
#endif

namespace varnosk::soft_steps_check {

using numeric::ExtendedBits;
using numeric::SoftBackend;

enum class Step { add, subtract, multiply, divide, square_root };
inline constexpr Step every_step[] = {Step::add, Step::subtract, Step::multiply, Step::divide,
                                      Step::square_root};

inline const char* step_name(Step step) {
    switch (step) {
        case Step::add:
            return "add";
        case Step::subtract:
            return "subtract";
        case Step::multiply:
            return "multiply";
        case Step::divide:
            return "divide";
        case Step::square_root:
            return "square_root";
    }
    return "?";
}

/// What a step gave: its bits and the flags it raised.
struct Outcome {
    ExtendedBits bits;
    unsigned flags = 0;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

inline Outcome soft_step(Step step, ExtendedBits a, ExtendedBits b) {
    Outcome outcome;
    switch (step) {
        case Step::add:
            outcome.bits = SoftBackend::add(a, b, outcome.flags);
            break;
        case Step::subtract:
            outcome.bits = SoftBackend::subtract(a, b, outcome.flags);
            break;
        case Step::multiply:
            outcome.bits = SoftBackend::multiply(a, b, outcome.flags);
            break;
        case Step::divide:
            outcome.bits = SoftBackend::divide(a, b, outcome.flags);
            break;
        case Step::square_root:
            outcome.bits = SoftBackend::square_root(a, outcome.flags);
            break;
    }
    return outcome;
}

#if VARNOSK_HAVE_X87
/// The hardware's step, its flags read from the status word (the denormal-operand flag, which
/// the soft steps do not keep, left out). The operands and the result pass through volatile
/// memory, so that the step stays between the clearing and the reading of the flags.
inline Outcome hardware_step(Step step, ExtendedBits a, ExtendedBits b) {
    using numeric::X87Backend;
    volatile long double x = X87Backend::from_bits(a);
    volatile long double y = X87Backend::from_bits(b);
    std::feclearexcept(FE_ALL_EXCEPT);
    long double result = 0.0L;
    switch (step) {
        case Step::add:
            result = x + y;
            break;
        case Step::subtract:
            result = x - y;
            break;
        case Step::multiply:
            result = x * y;
            break;
        case Step::divide:
            result = x / y;
            break;
        case Step::square_root:
            result = sqrtl(x);
            break;
    }
    volatile long double kept = result;
    Outcome outcome;
    outcome.flags =
        static_cast<unsigned>(std::fetestexcept(FE_ALL_EXCEPT)) & numeric::soft_flags::all;
    outcome.bits = X87Backend::to_bits(kept);
    return outcome;
}
#endif

/// An operand of a class drawn at random: zeros, subnormals and the values just above them,
/// normals of the stages' sizes and of every size, the edges of the overflow range, infinities
/// and not-a-numbers (quiet and signalling, with payloads), with significands of random bits or
/// of long runs of ones or zeros, where the rounding boundaries are. Every encoding is one the
/// hardware takes as an operand: the integer bit is set exactly where the exponent is not zero.
class Operands {
  public:
    explicit Operands(std::uint64_t seed) : random_(seed) {}

    ExtendedBits next() {
        const std::uint64_t pick = random_();
        const auto sign = static_cast<std::uint16_t>((pick & 1) != 0 ? 0x8000 : 0);
        int exponent = 0;
        switch ((pick >> 1) % 8) {
            case 0:  // any exponent
                exponent = static_cast<int>((pick >> 8) & 0x7FFF);
                break;
            case 1:
            case 2:  // the stages' sizes
                exponent = 16383 + static_cast<int>((pick >> 8) % 96) - 48;
                break;
            case 3:  // subnormals and the bottom of the normal range
                exponent = static_cast<int>((pick >> 8) % 4);
                break;
            case 4:  // where a product or a quotient leaves the range
                exponent = static_cast<int>((pick >> 8) % 2) != 0
                               ? 8192 + static_cast<int>((pick >> 9) % 64) - 32
                               : 24575 + static_cast<int>((pick >> 9) % 64) - 32;
                break;
            case 5:  // the top of the range, infinities and not-a-numbers
                exponent = 0x7FFF - static_cast<int>((pick >> 8) % 3);
                break;
            case 6:  // zeros and the smallest values
                return {(pick >> 8) % 3 == 0 ? 0 : random_() >> (random_() % 64), sign};
            default:  // powers of two and their neighbours
                exponent = 16383 + static_cast<int>((pick >> 8) % 130) - 65;
                break;
        }
        std::uint64_t significand = random_();
        switch ((pick >> 24) % 4) {
            case 0:  // a run of ones below a random top (shifts below 64: the same everywhere)
                significand |= ~std::uint64_t{0} >> (1 + (pick >> 26) % 63);
                break;
            case 1:  // a run of zeros
                significand &= ~(~std::uint64_t{0} >> (1 + (pick >> 26) % 63));
                break;
            case 2:  // one half of a last place at a float's, a double's or its own width
                significand = (significand & ~std::uint64_t{0xFFFFFFFFFF}) |
                              (std::uint64_t{1} << ((pick >> 26) % 3 == 0   ? 39
                                                    : (pick >> 26) % 3 == 1 ? 10
                                                                            : 0));
                break;
            default:
                break;
        }
        if (exponent == 0) {
            significand &= ~ExtendedBits::integer_bit;
        } else {
            significand |= ExtendedBits::integer_bit;
        }
        if (exponent == 0x7FFF && (pick >> 30) % 4 == 0) {
            significand = ExtendedBits::integer_bit;  // an infinity
        }
        return {significand, static_cast<std::uint16_t>(sign | exponent)};
    }

  private:
    std::mt19937_64 random_;
};

/// FNV-1a over the outcomes of a run, in order.
class Digest {
  public:
    void add(const Outcome& outcome) {
        mix(outcome.bits.significand, 8);
        mix(outcome.bits.sign_exponent, 2);
        mix(outcome.flags, 1);
    }
    [[nodiscard]] std::uint64_t value() const { return hash_; }

  private:
    void mix(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            hash_ = (hash_ ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001B3ULL;
        }
    }
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

}  // namespace varnosk::soft_steps_check

// The two backends of the extended value, side by side on the same operands: every operation,
// store, conversion, reading and mathematical function gives the same bits, fault and report.
#include "support/backend_comparison.hpp"

#if VARNOSK_HAVE_X87

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numeric/bit_cast.hpp"

namespace {

using varnosk::backend_comparison::Findings;
using varnosk::numeric::ExtendedBits;

// How many random operands each test draws; VARNOSK_DIFFERENTIAL_COUNT sets another number.
long random_count(long fallback) {
    const char* text = std::getenv("VARNOSK_DIFFERENTIAL_COUNT");
    return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

ExtendedBits bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    return {significand, sign_exponent};
}

ExtendedBits of(double v) {
    return varnosk::numeric::widen(v);
}

// The places where the formats have their edges: zeros, subnormals, the largest values,
// infinities, not-a-numbers of both signs and payloads, the 2^53 and 2^63 limits, the 32-bit
// rounding ties and the float range's ends.
std::vector<ExtendedBits> special_operands() {
    std::vector<ExtendedBits> values = {
        bits(0x0000, 0),                   // +0
        bits(0x8000, 0),                   // -0
        bits(0x0000, 1),                   // the smallest subnormal
        bits(0x0000, 0x7FFFFFFFFFFFFFFF),  // the largest subnormal
        bits(0x0001, 0x8000000000000000),  // the smallest normal
        bits(0x7FFE, 0xFFFFFFFFFFFFFFFF),  // the largest finite value
        bits(0x7FFE, 0x8000000000000000),  // 2^16383
        bits(0x7FFF, 0x8000000000000000),  // +infinity
        bits(0xFFFF, 0x8000000000000000),  // -infinity
        bits(0x7FFF, 0xC000000000000000),  // +NaN
        bits(0xFFFF, 0xC000000000000000),  // -NaN
        bits(0x7FFF, 0xE000000000000000),  // a quiet NaN with payload
        bits(0xFFFF, 0xC000000000000001),  // a negative one with the lowest payload bit
        bits(0x7FFF, 0xA000000000000000),  // a signalling NaN
        bits(0x3FFF, 0x8000000000000000),  // 1
        bits(0x3FFF, 0x8000008000000000),  // 1 + 2^-24: a tie between two floats
        bits(0x3FFF, 0x8000008000000001),  // just above the tie
        bits(0x3FFF, 0x8000007FFFFFFFFF),  // just below it
        bits(0x3FFF, 0x8000018000000000),  // a tie that rounds up to even
        bits(0x3FFF, 0x8000000000000400),  // 1 + 2^-53: a tie between two 64-bit reals
        bits(0x3FFF, 0x8000000000000C00),  // a 64-bit tie that rounds up
        bits(0xBFFE, 0xFFFFFFFFFFFFFFFF),  // just above -1
        bits(0x4033, 0x8000000000000000),  // 2^53
        bits(0x4032, 0xFFFFFFFFFFFFFFFF),  // just below it
        bits(0x403E, 0x8000000000000000),  // 2^63
        bits(0x403D, 0xFFFFFFFFFFFFFFFF),  // just below it
        bits(0xC03D, 0xFFFFFFFFFFFFFFFF),
        bits(0x407F, 0x8000000000000000),  // 2^128
        bits(0x407E, 0xFFFFFF8000000000),  // the largest float plus half a step: a tie
        bits(0x407E, 0xFFFFFF7FFFFFFFFF),  // just below that tie
        bits(0x407E, 0xFFFFFF0000000000),  // the largest float
        bits(0x3F81, 0x8000000000000000),  // 2^-126, the smallest normal float
        bits(0x3F6A, 0x8000000000000000),  // 2^-149, the smallest subnormal float
        bits(0x3F69, 0x8000000000000000),  // 2^-150: a tie with zero
        bits(0x3F69, 0x8000000000000001),  // just above it
        bits(0x3C01, 0x8000000000000000),  // 2^-1022, the smallest normal 64-bit real
        bits(0x3BCD, 0x8000000000000000),  // 2^-1074
        bits(0x3BCC, 0x8000000000000000),  // 2^-1075: a tie with zero
        bits(0x43FE, 0xFFFFFFFFFFFFF800),  // the largest 64-bit real
        bits(0x43FE, 0xFFFFFFFFFFFFFC00),  // its tie with the infinity
        bits(0x4007, 0xB400000000000000),  // 360
        bits(0x4003, 0xC000000000000000),  // 24
        bits(0x3FFF, 0xC90FDAA22168C235),  // pi/2
    };
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) {
        ExtendedBits negative = values[i];
        negative.sign_exponent ^= ExtendedBits::sign_bit;
        values.push_back(negative);
    }
    return values;
}

// A random operand: raw bits, a float, a 64-bit real, a neighbour of a special one, or a
// number of the sizes that the stages use.
class Operands {
  public:
    explicit Operands(std::uint64_t seed) : random_(seed), specials_(special_operands()) {}

    ExtendedBits next() {
        switch (random_() % 6) {
            case 0:
                return {random_(), static_cast<std::uint16_t>(random_())};
            case 1:
                return varnosk::numeric::widen(
                    varnosk::bit_cast<float>(static_cast<std::uint32_t>(random_())));
            case 2:
                return of(varnosk::bit_cast<double>(random_()));
            case 3: {
                ExtendedBits near = specials_[random_() % specials_.size()];
                near.significand += random_() % 5 - 2;
                return near;
            }
            case 4: {
                ExtendedBits tiny = {random_() >> (random_() % 64),
                                     static_cast<std::uint16_t>(random_() % 3)};
                tiny.sign_exponent |= static_cast<std::uint16_t>(random_() & 0x8000);
                return tiny;
            }
            default: {
                std::uniform_real_distribution<double> stage_sizes(-3e6, 3e6);
                return of(stage_sizes(random_));
            }
        }
    }
    std::mt19937_64& random() { return random_; }

  private:
    std::mt19937_64 random_;
    std::vector<ExtendedBits> specials_;
};

void expect_no_findings(const Findings& findings) {
    for (std::size_t i = 0; i < findings.lines().size() && i < 20; ++i) {
        ADD_FAILURE() << findings.lines()[i];
    }
    EXPECT_TRUE(findings.lines().empty())
        << findings.lines().size() << " differences in " << findings.compared() << " comparisons";
}

TEST(Backends, EveryOperationOnEveryPairOfSpecialOperands) {
    Findings findings;
    const std::vector<ExtendedBits> specials = special_operands();
    for (const ExtendedBits a : specials) {
        for (const ExtendedBits b : specials) {
            varnosk::backend_comparison::compare_operations(a, b, findings);
        }
    }
    expect_no_findings(findings);
}

TEST(Backends, EveryOperationOnRandomOperands) {
    Findings findings;
    Operands operands(20261222);
    for (long i = 0; i < random_count(300000); ++i) {
        varnosk::backend_comparison::compare_operations(operands.next(), operands.next(), findings);
    }
    expect_no_findings(findings);
}

TEST(Backends, ConversionsOfFloatsRealsAndIntegers) {
    Findings findings;
    std::mt19937_64 random(5);
    const std::uint32_t float_specials[] = {0x00000000, 0x80000000, 0x00000001, 0x007FFFFF,
                                            0x00800000, 0x7F7FFFFF, 0x7F800000, 0xFF800000,
                                            0x7FC00000, 0xFFC00000, 0x7FA00000, 0x7FFFFFFF};
    const std::uint64_t double_specials[] = {
        0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x000FFFFFFFFFFFFF,
        0x0010000000000000, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000, 0xFFF0000000000000,
        0x7FF8000000000000, 0xFFF8000000000000, 0x7FF4000000000000, 0x7FFFFFFFFFFFFFFF};
    for (const std::uint32_t f : float_specials) {
        for (const std::uint64_t d : double_specials) {
            varnosk::backend_comparison::compare_conversions(f, d, findings);
        }
    }
    for (long i = 0; i < random_count(300000); ++i) {
        varnosk::backend_comparison::compare_conversions(static_cast<std::uint32_t>(random()),
                                                         random(), findings);
    }
    expect_no_findings(findings);
}

TEST(Backends, MathematicalFunctions) {
    Findings findings;
    std::mt19937_64 random(7);
    std::vector<double> arguments = {0.0,
                                     -0.0,
                                     0x1p53,
                                     -0x1p53,
                                     0x1.fffffffffffffp52,
                                     -0x1.fffffffffffffp52,
                                     1e16,
                                     varnosk::bit_cast<double>(0x7FF0000000000000ull),
                                     varnosk::bit_cast<double>(0xFFF0000000000000ull),
                                     varnosk::bit_cast<double>(0x7FF8000000000000ull),
                                     varnosk::bit_cast<double>(0xFFF8000000000000ull),
                                     varnosk::bit_cast<double>(0x7FF4000000000000ull),
                                     0x1p-1074,
                                     -0x1p-1074,
                                     1.0,
                                     -1.0,
                                     2.25,
                                     1.5707963267948966,
                                     3.141592653589793,
                                     -4.71238898038469};
    std::uniform_real_distribution<double> angles(-7000.0, 7000.0);
    for (long i = 0; i < random_count(300000); ++i) {
        switch (i % 4) {
            case 0:
                arguments.push_back(varnosk::bit_cast<double>(random()));
                break;
            case 1:
                arguments.push_back(angles(random));
                break;
            case 2: {
                // Next to a multiple of a quarter turn, where the sine or cosine is near zero.
                const double turns = static_cast<double>(random() % 20000) - 10000.0;
                const double near = turns * 1.5707963267948966;
                arguments.push_back(varnosk::bit_cast<double>(
                    varnosk::bit_cast<std::uint64_t>(near) + random() % 64 - 32));
                break;
            }
            default:
                arguments.push_back(std::ldexp(angles(random), static_cast<int>(random() % 50)));
                break;
        }
    }
    for (const double argument : arguments) {
        varnosk::backend_comparison::compare_functions(varnosk::bit_cast<std::uint64_t>(argument),
                                                       findings);
    }
    expect_no_findings(findings);
}

TEST(Backends, DecimalReading) {
    Findings findings;
    std::mt19937_64 random(11);
    std::vector<std::string> decimals = {
        "0e0",
        "1e4932",
        "11897314953572317650e4912",  // about the largest finite value
        "11897314953572317651e4912",
        "2e4932",
        "36451995318824746025e-4970",  // about the smallest subnormal
        "18e-4951",
        "1e-4951",
        "4e-4952",
        "33621031431120935063e-4951",  // about the smallest normal
        "3e38",
        "340282356779733661637539395458142568448e0",  // the largest float plus half a step
        "14e-46",
        "24515453e-1",
        "9007199254740993e0",
        "18446744073709551617e0",  // 2^64 + 1: a tie at 64 bits
        "18446744073709551619e0",
    };
    for (long i = 0; i < random_count(100000); ++i) {
        const int digit_count = 1 + static_cast<int>(random() % 18);
        std::string digits;
        digits += static_cast<char>('1' + random() % 9);
        for (int d = 1; d < digit_count; ++d) {
            digits += static_cast<char>('0' + random() % 10);
        }
        const long exponent = i % 3 == 0 ? static_cast<long>(random() % 9900) - 4950
                                         : static_cast<long>(random() % 90) - 45;
        decimals.push_back(digits + "e" + std::to_string(exponent));
    }
    for (const std::string& decimal : decimals) {
        varnosk::backend_comparison::compare_reading(decimal.c_str(), findings);
    }
    expect_no_findings(findings);
}

}  // namespace

#endif

// The soft steps on integers against the x87 hardware, bit for bit and flag for flag: a table of
// the hard places, a million random operand pairs, and, where there is no x87 (the cross builds
// under qemu), the digest of the same pairs that the hardware gives here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/soft_steps_check.hpp"

#if VARNOSK_HAVE_X87
#include <mpfr.h>

#include <cstdlib>
#include <random>
#endif

namespace {

using varnosk::numeric::ExtendedBits;
using varnosk::numeric::SoftBackend;
using namespace varnosk::soft_steps_check;

constexpr long random_pairs = 1000000;
constexpr std::uint64_t random_seed = 20270104;

// The digest of the soft outcomes of every step on the random pairs below, as the x87 hardware
// gives them on the same pairs (the test on an x87 machine holds the hardware to it).
constexpr std::uint64_t hardware_digest = 0xee9184b2d78026b3;

TEST(SoftSteps, RandomPairsGiveTheHardwaresDigest) {
    Operands operands(random_seed);
    Digest soft;
#if VARNOSK_HAVE_X87
    Digest hardware;
#endif
    for (long i = 0; i < random_pairs; ++i) {
        const ExtendedBits a = operands.next();
        const ExtendedBits b = operands.next();
        for (const Step step : every_step) {
            soft.add(soft_step(step, a, b));
#if VARNOSK_HAVE_X87
            hardware.add(hardware_step(step, a, b));
#endif
        }
    }
#if VARNOSK_HAVE_X87
    EXPECT_EQ(hardware.value(), hardware_digest)
        << "the hardware's digest is 0x" << std::hex << hardware.value();
#endif
    EXPECT_EQ(soft.value(), hardware_digest) << "the soft digest is 0x" << std::hex << soft.value();
}

#if VARNOSK_HAVE_X87

std::string shown(const ExtendedBits bits) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", bits.sign_exponent,
                  static_cast<unsigned long long>(bits.significand));
    return text;
}

std::string shown(const Outcome& outcome) {
    char flags[16];
    std::snprintf(flags, sizeof flags, " flags %02x", outcome.flags);
    return shown(outcome.bits) + flags;
}

ExtendedBits bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    return {significand, sign_exponent};
}

void expect_same(Step step, ExtendedBits a, ExtendedBits b, int& failures) {
    const Outcome soft = soft_step(step, a, b);
    const Outcome hardware = hardware_step(step, a, b);
    if (!(soft == hardware) && ++failures <= 20) {
        ADD_FAILURE() << step_name(step) << "(" << shown(a) << ", " << shown(b) << "): x87 "
                      << shown(hardware) << ", soft " << shown(soft);
    }
}

TEST(SoftSteps, RandomPairsMatchTheHardware) {
    Operands operands(random_seed + 1);
    int failures = 0;
    for (long i = 0; i < random_pairs; ++i) {
        const ExtendedBits a = operands.next();
        const ExtendedBits b = operands.next();
        for (const Step step : every_step) {
            expect_same(step, a, b, failures);
        }
    }
    EXPECT_EQ(failures, 0);
}

// Every pair of the hard places: each class, the rounding boundaries of a sum, a product, a
// quotient and a root, the edges of the subnormal and overflow ranges.
TEST(SoftSteps, HardPlacesMatchTheHardware) {
    std::vector<ExtendedBits> places = {
        bits(0x0000, 0),  // +0
        bits(0x0000, 1),  // the smallest subnormal
        bits(0x0000, 3),
        bits(0x0000, 0x4000000000000000),  // half the smallest normal
        bits(0x0000, 0x7FFFFFFFFFFFFFFF),  // the largest subnormal
        bits(0x0001, 0x8000000000000000),  // the smallest normal
        bits(0x0001, 0x8000000000000001),
        bits(0x0001, 0xFFFFFFFFFFFFFFFF),
        bits(0x0002, 0x8000000000000000),
        bits(0x3FBF, 0x8000000000000000),  // 2^-64
        bits(0x3FC0, 0x8000000000000000),  // 2^-63, the last place of 1
        bits(0x3FC0, 0xFFFFFFFFFFFFFFFF),
        bits(0x3FFE, 0xFFFFFFFFFFFFFFFF),  // just below 1
        bits(0x3FFF, 0x8000000000000000),  // 1
        bits(0x3FFF, 0x8000000000000001),  // 1 + 2^-63
        bits(0x3FFF, 0xC000000000000000),  // 1.5
        bits(0x3FFF, 0xFFFFFFFFFFFFFFFF),  // just below 2
        bits(0x4000, 0x8000000000000000),  // 2
        bits(0x4000, 0xC000000000000000),  // 3
        bits(0x4000, 0xB504F333F9DE6484),  // about 2 sqrt 2
        bits(0x403E, 0xFFFFFFFFFFFFFFFF),  // 2^64 - 1
        bits(0x1FFF, 0x8000000000000000),  // 2^-8192: its square is the smallest normal's
        bits(0x5FFE, 0x8000000000000000),  // 2^8191
        bits(0x5FFF, 0x8000000000000000),  // 2^8192: its square overflows
        bits(0x7FFD, 0xFFFFFFFFFFFFFFFF),
        bits(0x7FFE, 0x8000000000000000),  // 2^16383
        bits(0x7FFE, 0xFFFFFFFFFFFFFFFF),  // the largest finite value
        bits(0x7FFF, 0x8000000000000000),  // infinity
        bits(0x7FFF, 0xC000000000000000),  // the quiet not-a-number
        bits(0x7FFF, 0xC000000000000001),  // one with a payload
        bits(0x7FFF, 0xA000000000000000),  // a signalling one
        bits(0x7FFF, 0x8000000000000001),  // another, with the lowest payload
    };
    const std::size_t count = places.size();
    for (std::size_t i = 0; i < count; ++i) {
        places.push_back(bits(places[i].sign_exponent | 0x8000, places[i].significand));
    }
    int failures = 0;
    for (const ExtendedBits a : places) {
        for (const ExtendedBits b : places) {
            for (const Step step : every_step) {
                expect_same(step, a, b, failures);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// The decimal read against strtold on decimals of 18 to 40 digits a tiny step from a midpoint
// between two extended values (MPFR writes the midpoint's digits, cut and raised by one in the
// last digit), from the subnormals to the largest values.
TEST(SoftSteps, DecimalReadMatchesStrtoldNearMidpoints) {
    std::mt19937_64 random(31);
    mpfr_t midpoint;
    mpfr_init2(midpoint, 66);
    int failures = 0;
    for (int i = 0; i < 20000; ++i) {
        // A value of the format with a random significand, and half its last place above it.
        const long exponent = static_cast<long>(random() % 32000) - 16400;
        const std::uint64_t significand = random() | ExtendedBits::integer_bit;
        mpfr_set_ui_2exp(midpoint, static_cast<unsigned long>(significand >> 32), 32, MPFR_RNDN);
        mpfr_add_ui(midpoint, midpoint, static_cast<unsigned long>(significand & 0xFFFFFFFF),
                    MPFR_RNDN);
        mpfr_mul_2ui(midpoint, midpoint, 1, MPFR_RNDN);
        mpfr_add_ui(midpoint, midpoint, 1, MPFR_RNDN);  // 2 * significand + 1: exact in 66 bits
        mpfr_mul_2si(midpoint, midpoint, exponent - 64, MPFR_RNDN);
        const int digits = 18 + static_cast<int>(random() % 23);
        mpfr_exp_t decimal_exponent = 0;
        char text[64];
        mpfr_get_str(text, &decimal_exponent, 10, static_cast<std::size_t>(digits), midpoint,
                     random() % 2 == 0 ? MPFR_RNDD : MPFR_RNDU);
        // Every other one with a point after its first digit, as "d.ddde-4900".
        const std::string decimal =
            i % 2 == 0 ? std::string(text) + "e" + std::to_string(decimal_exponent - digits)
                       : std::string(text, 1) + "." + std::string(text + 1) + "e" +
                             std::to_string(decimal_exponent - 1);
        const ExtendedBits soft = SoftBackend::from_decimal(decimal.c_str());
        const ExtendedBits hardware =
            varnosk::numeric::X87Backend::to_bits(std::strtold(decimal.c_str(), nullptr));
        if (!(soft == hardware) && ++failures <= 20) {
            ADD_FAILURE() << decimal << ": strtold " << shown(hardware) << ", soft " << shown(soft);
        }
    }
    mpfr_clear(midpoint);
    EXPECT_EQ(failures, 0);
}

#endif

}  // namespace

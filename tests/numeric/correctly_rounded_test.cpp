// The correctly rounded sine, cosine and arc tangent against MPFR: a sweep of arguments over the
// ranges the stages use and the hard places, the edges of the domains, and the fallback.
#include "numeric/correctly_rounded.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "support/correctly_rounded_sweep.hpp"

namespace {

using varnosk::numeric::correctly_rounded_atan;
using varnosk::numeric::correctly_rounded_cos;
using varnosk::numeric::correctly_rounded_exact_raises;
using varnosk::numeric::correctly_rounded_fallbacks;
using varnosk::numeric::correctly_rounded_sin;
using varnosk::numeric::correctly_rounded_slow_evaluations;
using varnosk::numeric::ExtendedBits;
using varnosk::test_support::evaluate;
using varnosk::test_support::evaluate_exactly;
using varnosk::test_support::mpfr_reference;
using varnosk::test_support::RoundedFunction;

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::string shown(const ExtendedBits& bits) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", bits.sign_exponent,
                  static_cast<unsigned long long>(bits.significand));
    return text;
}

std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// Arguments per function: VARNOSK_CRMATH_COUNT, or a count that keeps a sanitizer build and a
// run under the user-mode emulator (VARNOSK_UNDER_EMULATOR) quick.
// VARNOSK_CRMATH_THREADS=1 keeps the sweep on one thread (for an emulator without threads).
std::uint64_t sweep_count() {
    if (const char* text = std::getenv("VARNOSK_CRMATH_COUNT")) {
        return std::strtoull(text, nullptr, 10);
    }
    if (std::getenv("VARNOSK_UNDER_EMULATOR") != nullptr) {
        return 200000;
    }
#if defined(__SANITIZE_ADDRESS__)
    return 100000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return 100000;
#endif
#endif
    return 2000000;
}

class CorrectlyRounded : public testing::TestWithParam<RoundedFunction> {};

TEST_P(CorrectlyRounded, SweepMatchesMpfrBitForBit) {
    const auto result = varnosk::test_support::sweep(GetParam(), sweep_count(), 1);
    EXPECT_EQ(result.compared, sweep_count());
    EXPECT_EQ(result.differences, 0U);
    for (const auto& difference : result.first_differences) {
        ADD_FAILURE() << name_of(GetParam()) << "(" << shown(difference.argument) << ") gave "
                      << shown(difference.got) << ", MPFR " << shown(difference.expected);
    }
}

TEST_P(CorrectlyRounded, HardCasesMatchMpfr) {
    for (const double argument : varnosk::test_support::hard_arguments(GetParam())) {
        for (const double signed_argument : {argument, -argument}) {
            EXPECT_EQ(shown(evaluate(GetParam(), signed_argument)),
                      shown(mpfr_reference(GetParam(), signed_argument)))
                << shown(signed_argument);
        }
    }
}

TEST_P(CorrectlyRounded, EdgesMatchMpfr) {
    // Zeros, tiny and subnormal arguments, the points where the evaluation changes its way,
    // the largest arguments, infinities and not-a-numbers.
    for (const double argument : {0.0,
                                  0x1p-1074,
                                  0x1p-1022,
                                  1e-300,
                                  0x1.fffffffffffffp-34,
                                  0x1p-33,
                                  0x1.fffffffffffffp-33,
                                  0x1p-32,
                                  0x1.0000000000001p-32,
                                  0x1p-10,
                                  0x1.fffffffffffffp-10,  // the arc tangent's grid begins
                                  0x1p-9,
                                  0x1.0000000000001p-9,
                                  0x1.01p-1,  // midway between two grid points: rounds up
                                  0x1.ffp-1,  // rounds up to the next binade's first point
                                  0.5,
                                  0.78539816339744828,
                                  0.78539816339744839,
                                  1.0,
                                  1.5707963267948966,
                                  3.1415926535897931,
                                  0x1.2d97c7f3321d1p+1,  // 3 pi/4, where the quadrant turns
                                  0x1.2d97c7f3321d2p+1,
                                  0x1.2d97c7f3321d3p+1,
                                  0x1.5fdbbe9bba775p+2,   // 7 pi/4
                                  0x1.fffb3ed998d2ap+11,  // 2607.5 pi/2
                                  0x1.fffffffffffffp8,    // rounds up to the grid's last point
                                  512.0,
                                  0x1.0000000000001p9,
                                  513.0,
                                  0x1.fffffffffffffp11,  // the short reduction's last argument
                                  0x1p12,
                                  1e6,
                                  0x1.fffffffffffffp52,
                                  0x1p53,
                                  1e22,
                                  0x1.fffffffffffffp1023,
                                  infinity,
                                  nan}) {
        for (const double signed_argument : {argument, -argument}) {
            EXPECT_EQ(shown(evaluate(GetParam(), signed_argument)),
                      shown(mpfr_reference(GetParam(), signed_argument)))
                << shown(signed_argument);
        }
    }
}

// The exact evaluation forced on arguments that the faster ones decide: the sweep's, one in four
// beyond 2^53 up to the largest double (the reduction by the long table of 2/pi), and the hard
// cases; each must be MPFR's value.
TEST_P(CorrectlyRounded, ExactEvaluationAloneMatchesMpfr) {
    const auto result = varnosk::test_support::sweep(GetParam(), sweep_count() / 10, 3,
                                                     varnosk::test_support::Evaluation::exact_only);
    EXPECT_EQ(result.compared, sweep_count() / 10);
    EXPECT_EQ(result.differences, 0U);
    for (const auto& difference : result.first_differences) {
        ADD_FAILURE() << name_of(GetParam()) << "(" << shown(difference.argument)
                      << ") exactly gave " << shown(difference.got) << ", MPFR "
                      << shown(difference.expected);
    }
    for (const double argument : varnosk::test_support::hard_arguments(GetParam())) {
        for (const double signed_argument : {argument, -argument, argument * 0x1p900}) {
            EXPECT_EQ(shown(evaluate_exactly(GetParam(), signed_argument)),
                      shown(mpfr_reference(GetParam(), signed_argument)))
                << shown(signed_argument);
        }
    }
}

// Started at a precision too low for some of the hard cases (within 2^-24 of the last place
// from a midpoint, where 32 bits beyond the 64 may not tell), the exact evaluation raises it
// until it can, and still gives MPFR's value, on the sweep's arguments and at the edges of its
// domain too.
TEST_P(CorrectlyRounded, ExactEvaluationRaisesItsPrecisionUntilDecided) {
    const std::uint64_t before = correctly_rounded_exact_raises();
    const std::vector<double>& hard = varnosk::test_support::hard_arguments(GetParam());
    for (const double argument : hard) {
        EXPECT_EQ(shown(evaluate_exactly(GetParam(), argument, 32)),
                  shown(mpfr_reference(GetParam(), argument)))
            << shown(argument);
    }
    EXPECT_GT(correctly_rounded_exact_raises() - before, 0U);
    // At 32 bits an error bound set too low would round wrongly now and then on the sweep's
    // arguments, far more often than at 192.
    const std::uint64_t count = sweep_count() / 100;
    for (std::uint64_t i = 0; i < count; ++i) {
        const double argument = varnosk::test_support::exact_sweep_argument(GetParam(), 5, i);
        ASSERT_EQ(shown(evaluate_exactly(GetParam(), argument, 32)),
                  shown(mpfr_reference(GetParam(), argument)))
            << shown(argument);
    }
    for (const double argument : {0.0, 0x1p-1074, 0x1p-33, 0x1p-32, 0x1.0000000000001p-32, 1.0,
                                  0x1.921fb54442d18p-1, 0x1.921fb54442d18p0, 0x1p53,
                                  6381956970095103.0 * 0x1p797,  // very near a multiple of pi/2
                                  0x1.fffffffffffffp1023, infinity, nan}) {
        for (const double signed_argument : {argument, -argument}) {
            EXPECT_EQ(shown(evaluate_exactly(GetParam(), signed_argument, 32)),
                      shown(mpfr_reference(GetParam(), signed_argument)))
                << shown(signed_argument);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, CorrectlyRounded,
                         testing::Values(RoundedFunction::sin, RoundedFunction::cos,
                                         RoundedFunction::atan),
                         [](const testing::TestParamInfo<RoundedFunction>& function) {
                             return std::string(name_of(function.param));
                         });

TEST(CorrectlyRoundedEdges, SignedZerosComeBackAsTheyAre) {
    EXPECT_EQ(correctly_rounded_sin(-0.0), (ExtendedBits{0, ExtendedBits::sign_bit}));
    EXPECT_EQ(correctly_rounded_atan(-0.0), (ExtendedBits{0, ExtendedBits::sign_bit}));
    EXPECT_EQ(correctly_rounded_sin(0.0), (ExtendedBits{0, 0}));
    EXPECT_EQ(correctly_rounded_cos(-0.0),
              (ExtendedBits{ExtendedBits::integer_bit, ExtendedBits::exponent_bias}));
}

TEST(CorrectlyRoundedEdges, InfinitiesGiveTheQuarterTurnsAndTheTrigonometryNotANumber) {
    const ExtendedBits half_pi{0xC90FDAA22168C235ULL, ExtendedBits::exponent_bias};
    EXPECT_EQ(correctly_rounded_atan(infinity), half_pi);
    EXPECT_EQ(
        correctly_rounded_atan(-infinity),
        (ExtendedBits{half_pi.significand, ExtendedBits::exponent_bias | ExtendedBits::sign_bit}));
    EXPECT_TRUE(correctly_rounded_sin(infinity).is_nan());
    EXPECT_TRUE(correctly_rounded_cos(-infinity).is_nan());
    EXPECT_TRUE(correctly_rounded_atan(nan).is_nan());
}

// One evaluation gives the sine and the cosine, and the last arguments' values are kept: asked
// for in any order, with more arguments than are kept and hard ones among them, each value is
// still its own argument's.
TEST(CorrectlyRoundedKept, SinesAndCosinesInAnyOrderAreTheirArgumentsOwn) {
    std::vector<double> arguments;
    for (int i = 1; i <= 40; ++i) {
        arguments.push_back(i * 0.37);
        arguments.push_back(-i * 0.0011);  // below 2^-10 the 128-bit evaluation serves
    }
    for (const RoundedFunction function : {RoundedFunction::sin, RoundedFunction::cos}) {
        for (const double argument : varnosk::test_support::hard_arguments(function)) {
            arguments.push_back(argument);
        }
    }
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < arguments.size(); ++k) {
            const double argument = arguments[round == 1 ? arguments.size() - 1 - k : k];
            const bool sine_first = (k + round) % 2 == 0;
            for (const RoundedFunction function :
                 {sine_first ? RoundedFunction::sin : RoundedFunction::cos,
                  sine_first ? RoundedFunction::cos : RoundedFunction::sin,
                  sine_first ? RoundedFunction::sin : RoundedFunction::cos}) {
                EXPECT_EQ(shown(evaluate(function, argument)),
                          shown(mpfr_reference(function, argument)))
                    << name_of(function) << "(" << shown(argument) << ")";
            }
        }
    }
}

// The arc tangent's quick evaluation decides nearly every argument of the sweep but its hard
// cases (those near rounding boundaries), at its range ends too: right results alone would not
// show it giving up to the 128-bit evaluation.
TEST(CorrectlyRoundedQuickEvaluation, LeavesFewArcTangentsToThe128BitOne) {
    constexpr std::uint64_t count = 100000;
    std::uint64_t compared = 0;
    const std::uint64_t slow_before = correctly_rounded_slow_evaluations();
    for (std::uint64_t i = 0; i < count; ++i) {
        if (i % 10 == 8) {
            continue;  // the hard cases
        }
        const double argument = varnosk::test_support::sweep_argument(RoundedFunction::atan, 3, i);
        ASSERT_EQ(shown(correctly_rounded_atan(argument)),
                  shown(mpfr_reference(RoundedFunction::atan, argument)))
            << shown(argument);
        ++compared;
    }
    EXPECT_LT((correctly_rounded_slow_evaluations() - slow_before) * 1000, compared);
}

// cos 2^-32 = 1 - 2^-65 + 2^-128/24 - ...: just above the midpoint between 1 - 2^-64 and 1,
// closer than the fast evaluation can tell, so it takes the exact fallback.
TEST(CorrectlyRoundedFallback, DecidesWhatTheFastEvaluationCannot) {
    const std::uint64_t before = correctly_rounded_fallbacks();
    EXPECT_EQ(correctly_rounded_cos(0x1p-32),
              (ExtendedBits{ExtendedBits::integer_bit, ExtendedBits::exponent_bias}));
    EXPECT_EQ(correctly_rounded_fallbacks(), before + 1);
}

}  // namespace

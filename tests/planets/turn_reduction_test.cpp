// The whole-turn reductions against the plain loop of single 32-bit steps.
#include "planets/turn_reduction.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "numeric/bit_cast.hpp"
#include "numeric/extended.hpp"
#include "numeric/faults.hpp"
#include "support/test_support.hpp"

namespace {

using varnosk::test_support::bits_of;

using varnosk::numeric::ArithmeticFault;
using varnosk::numeric::FaultKind;
using varnosk::numeric::Real32;
using varnosk::planets::add_turns_while_negative;
using varnosk::planets::subtract_turns_while_above_full_turn;

constexpr float turn_degrees = 360.0f;
constexpr float float_infinity = std::numeric_limits<float>::infinity();

// The loops one step at a time, each step an extended operation stored once to a float, ending
// where a step changes nothing.
Real32 plain_subtract_loop(Real32 angle) {
    float n = angle.value();
    while (n > turn_degrees) {
        const float next =
            varnosk::numeric::store(varnosk::numeric::Extended(n) - turn_degrees).value();
        if (next == n) {
            break;
        }
        n = next;
    }
    return Real32(n);
}

Real32 plain_add_loop(Real32 angle) {
    float n = angle.value();
    while (n < 0.0f) {
        const float next =
            varnosk::numeric::store(varnosk::numeric::Extended(n) + turn_degrees).value();
        if (next == n) {
            break;
        }
        n = next;
    }
    return Real32(n);
}

// Magnitudes on both sides of the exact range and of every binade in which the steps round:
// odd and even multiples of the spacing (the spacing 16 rounds ties by parity), values just
// above a binade's floor, whole turns, and the last binade in which a turn still shows.
std::vector<float> sample_magnitudes() {
    std::vector<float> samples = {
        0.0f,           1e-30f,        359.99997f,     360.0f,        360.00003f,    720.0f,
        721.5f,         1310.0519f,    4092.3362f,     2464.0198f,    36000000.0f,   134217720.0f,
        134217728.0f,   134217744.0f,  134217760.0f,   134218096.0f,  134218112.0f,  268435440.0f,
        268435456.0f,   268435488.0f,  268435808.0f,   268435840.0f,  536870912.0f,  536871296.0f,
        1e9f,           1073741824.0f, 1073742208.0f,  2147483648.0f, 2147483904.0f, 4092336128.0f,
        4294967296.0f,  4294967808.0f, 8589933568.0f,  8589934080.0f, 8589934592.0f, 8589935616.0f,
        17179869184.0f, 1e30f,         float_infinity,
    };
    // Spread over the rounding binades and the first one where a turn vanishes.
    std::uint64_t seed = 12345;
    for (int i = 0; i < 12; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const int exponent = 27 + static_cast<int>((seed >> 33) % 7);
        const auto mantissa = static_cast<std::uint32_t>((seed >> 8) & 0x7FFFFFu);
        samples.push_back(
            varnosk::bit_cast<float>(static_cast<std::uint32_t>(exponent + 127) << 23 | mantissa));
    }
    return samples;
}

TEST(TurnReduction, AboveAFullTurnGivesWhatTheSingleStepsGive) {
    for (const float magnitude : sample_magnitudes()) {
        const Real32 angle(magnitude);
        EXPECT_EQ(subtract_turns_while_above_full_turn(angle).bits(),
                  plain_subtract_loop(angle).bits())
            << std::to_string(magnitude);
    }
}

TEST(TurnReduction, BelowZeroGivesWhatTheSingleStepsGive) {
    for (const float magnitude : sample_magnitudes()) {
        const Real32 angle(-magnitude);
        EXPECT_EQ(add_turns_while_negative(angle).bits(), plain_add_loop(angle).bits())
            << std::to_string(-magnitude);
    }
}

struct ReductionCase {
    std::string_view name;
    float angle_degrees;
    float reduced_degrees;
};

class SubtractTurns : public testing::TestWithParam<ReductionCase> {};

TEST_P(SubtractTurns, EndsOnTheValueOfTheSteps) {
    EXPECT_EQ(subtract_turns_while_above_full_turn(Real32(GetParam().angle_degrees)).bits(),
              bits_of(GetParam().reduced_degrees));
}

INSTANTIATE_TEST_SUITE_P(
    Values, SubtractTurns,
    testing::ValuesIn(std::vector<ReductionCase>{
        {                 "FullTurnStays",         360.0f,         360.0f},
        {        "TwoTurnsEndOnAFullTurn",         720.0f,         360.0f},
        {             "MarsAfterSixYears",     1310.0519f,     230.05188f},
 // 2^27 + 16 * 23: 2^27 + 23 * 16 - 360 is a tie that rounds to 2^27, one turn and eight
  // degrees below where exact steps go (2^27 - 360 is 8 more than a whole number of turns).
        {"RoundingStepAboveTheExactRange",   134218096.0f,           8.0f},
        {"BeyondTwoToTheThirtyThirdStays",  8589935616.0f,  8589935616.0f},
        {                 "InfinityStays", float_infinity, float_infinity},
}),
    [](const auto& i) { return std::string(i.param.name); });

class AddTurns : public testing::TestWithParam<ReductionCase> {};

TEST_P(AddTurns, EndsOnTheValueOfTheSteps) {
    EXPECT_EQ(add_turns_while_negative(Real32(GetParam().angle_degrees)).bits(),
              bits_of(GetParam().reduced_degrees));
}

INSTANTIATE_TEST_SUITE_P(Values, AddTurns,
                         testing::ValuesIn(std::vector<ReductionCase>{
                             {                         "MinusZeroStays",           -0.0f,           -0.0f},
                             {                "WholeTurnsEndOnPlusZero",         -720.0f,            0.0f},
                             {"TooSmallToShowBesideATurnGivesAFullTurn",          -1e-9f,          360.0f},
                             {                 "MercuryTwelveTurnsBack",     -4092.3362f,      227.66382f},
                             {         "RoundingStepAboveTheExactRange",   -134218096.0f,          352.0f},
                             {                     "MinusInfinityStays", -float_infinity, -float_infinity},
}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TurnReduction, NotANumberFailsTheFirstComparison) {
    const Real32 not_a_number(std::numeric_limits<float>::quiet_NaN());
    for (auto* reduce : {&subtract_turns_while_above_full_turn, &add_turns_while_negative}) {
        try {
            static_cast<void>(reduce(not_a_number));
            ADD_FAILURE() << "no fault";
        } catch (const ArithmeticFault& fault) {
            EXPECT_EQ(fault.kind(), FaultKind::invalid_operation);
        }
    }
}

TEST(TurnReduction, MillionsOfTurnsTakeNoTime) {
    // About 24 million single steps each; a thousand of them one step at a time would take
    // minutes.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LE(subtract_turns_while_above_full_turn(Real32(8589933568.0f)).value(), 360.0f);
        EXPECT_GE(add_turns_while_negative(Real32(-8589933568.0f)).value(), 0.0f);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace

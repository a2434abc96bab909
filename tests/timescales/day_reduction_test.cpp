// Bringing hours into the day by steps of 24 hours, for ordinary, huge and infinite values.
#include "timescales/day_reduction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "numeric/bit_cast.hpp"
#include "numeric/faults.hpp"
#include "support/test_support.hpp"

namespace varnosk::timescales {
namespace {

using varnosk::test_support::bits_of;

using numeric::Extended;
using numeric::Real32;

constexpr float infinity = std::numeric_limits<float>::infinity();

enum class Direction { add_while_negative, subtract_while_above_day };

Real32 reduce(Direction direction, float hours) {
    return direction == Direction::add_while_negative
               ? add_days_while_negative(Real32(hours))
               : subtract_days_while_above_day(Real32(hours));
}

struct ReductionCase {
    std::string_view name;
    Direction direction;
    float hours;
    float expected_hours;
};

class DayReduction : public testing::TestWithParam<ReductionCase> {};

TEST_P(DayReduction, EndsOnTheValueOfTheSteps) {
    const ReductionCase& c = GetParam();
    EXPECT_EQ(reduce(c.direction, c.hours).bits(), bits_of(c.expected_hours));
}

constexpr Direction add = Direction::add_while_negative;
constexpr Direction subtract = Direction::subtract_while_above_day;

// clang-format off
const ReductionCase reduction_cases[] = {
    {"PolynomialOf2024",           subtract, 582.6768798828125f,   6.6768798828125f},
    {"PolynomialOf1997",           add,      -54.44561767578125f,  17.55438232421875f},
    {"DayItselfIsKept",            subtract, 24.0f,                24.0f},
    {"TwoDaysEndOn24",             subtract, 48.0f,                24.0f},
    {"JustAboveTheDay",            subtract, 24.5f,                0.5f},
    {"ZeroIsKept",                 add,      0.0f,                 0.0f},
    {"NegativeZeroIsKept",         add,      -0.0f,                -0.0f},
    {"MinusOneDayEndsOnZero",      add,      -24.0f,               0.0f},
    {"TinyNegativeRoundsUp",       add,      -1e-10f,              24.0f},
    // 2^27 + 16: the first step is exact, down to 24 times 5592405.
    {"TieRangeOddToExact",         subtract, 134217744.0f,         24.0f},
    {"TieRangeOddToExactNegative", add,      -134217744.0f,        0.0f},
    // 2^28: steps of 32 down to 2^27, then exact steps keep 2^27 mod 24 = 8.
    {"StepsOf32",                  subtract, 268435456.0f,         8.0f},
    {"StepsOf32Negative",          add,      -268435456.0f,        16.0f},
    {"LargestThatMoves",           subtract, 536870880.0f,         8.0f},
    // 2^29 still moves: the floats below it are 32 apart.
    {"PowerOf29StillMoves",        subtract, 536870912.0f,         8.0f},
    {"PowerOf29StillMovesNegative", add,     -536870912.0f,        16.0f},
    // Above 2^29 a step of 24 is less than half the spacing and leaves the value.
    {"FirstThatStays",             subtract, 536870976.0f,         536870976.0f},
    {"FirstThatStaysNegative",     add,      -536870976.0f,        -536870976.0f},
    {"LargestFloatStays",          subtract, 3.4028234663852886e38f, 3.4028234663852886e38f},
    {"InfinityStays",              subtract, infinity,             infinity},
    {"NegativeInfinityStays",      add,      -infinity,            -infinity},
    // Each loop moves one way only.
    {"NegativeUntouchedByDown",    subtract, -30.0f,               -30.0f},
    {"AboveDayUntouchedByUp",      add,      30.0f,                30.0f},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, DayReduction, testing::ValuesIn(reduction_cases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DayReductionFault, NotANumberIsAnInvalidOperation) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Direction direction : {add, subtract}) {
        try {
            (void)reduce(direction, nan);
            ADD_FAILURE() << "no fault";
        } catch (const numeric::ArithmeticFault& fault) {
            EXPECT_EQ(fault.kind(), numeric::FaultKind::invalid_operation);
        }
    }
}

// One step of each loop, as the dialogue defines it.
Real32 one_step(Direction direction, Real32 value) {
    return direction == Direction::add_while_negative ? numeric::store(Extended(value) + 24.0f)
                                                      : numeric::store(Extended(value) - 24.0f);
}

bool in_loop(Direction direction, Real32 value) {
    return direction == Direction::add_while_negative ? Extended(value) < 0.0f
                                                      : Extended(value) > 24.0f;
}

// Whatever runs of steps the reduction takes in one go, it must end where the single steps end:
// from every value inside a loop, the value after one step reduces to the same result, and a
// step that does not move leaves the value as the result. With the terminal values, which the
// loops do not touch, this ties every chain of steps to its end, however long.
void expect_same_as_one_step(Direction direction, float hours, int& failures) {
    const Real32 value(hours);
    if (!in_loop(direction, value) || failures > 5) {
        return;
    }
    const Real32 next = one_step(direction, value);
    const Real32 expected = next.bits() == value.bits() ? value : reduce(direction, next.value());
    if (reduce(direction, hours).bits() != expected.bits()) {
        ++failures;
        ADD_FAILURE() << "from " << hours << ": " << reduce(direction, hours).value()
                      << ", after one step " << expected.value();
    }
}

TEST(DayReductionSkip, EveryValueReducesLikeItsNextStep) {
    int failures = 0;
    const auto check_magnitude = [&failures](float magnitude) {
        expect_same_as_one_step(subtract, magnitude, failures);
        expect_same_as_one_step(add, -magnitude, failures);
    };
    // Every float around the limits where the pattern of the steps changes.
    for (const float edge : {24.0f, 48.0f, 72.0f, 0x1p27f, 0x1p28f, 0x1p29f}) {
        float below = edge;
        float above = edge;
        check_magnitude(edge);
        for (int i = 0; i < 20000; ++i) {
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, infinity);
            check_magnitude(below);
            check_magnitude(above);
        }
    }
    // Floats drawn evenly by their bits, from 24 to 2^31.
    std::mt19937 generator(20240101);
    std::uniform_int_distribution<std::uint32_t> pattern(bits_of(24.0f), bits_of(0x1p31f));
    for (int i = 0; i < 200000; ++i) {
        check_magnitude(varnosk::bit_cast<float>(pattern(generator)));
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace varnosk::timescales

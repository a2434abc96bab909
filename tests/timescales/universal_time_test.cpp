// Universal time from clock time and zone: the printed hours and minutes and the stored values.
#include "timescales/universal_time.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/faults.hpp"
#include "state/dialogue_state.hpp"
#include "support/capture.hpp"
#include "support/test_support.hpp"

namespace varnosk::timescales {
namespace {

using varnosk::test_support::bits_of;

// Feeds a clock time and a zone to universal_time_stage and checks the printed whole hours and
// minutes along with the floats behind them. The stage reads its values, forms a sum, wraps it by
// at most one day and splits the result by truncation, and the cases follow a value through these
// steps. Two single tests look at the intermediate fields, where rounding and sign decide the
// printed minutes. The fault cases show that infinite, huge or undefined times raise a fault with
// the prompts already printed and no result after them.
std::string expected_text(std::string_view hours, std::string_view minutes) {
    return "enter local time in hours,mins\r\nenter time zone in hours\r\n" + std::string(hours) +
           "\r\n hours\r\n" + std::string(minutes) + "\r\n minutes\r\n";
}

struct UniversalTimeCase {
    std::string_view name;
    std::string_view input;  // clock hours, clock minutes, zone
    // Hours plus minutes / 60 less the zone, before wrapping: 7 59 with zone -5 gives 7 + 0.98333
    // + 5 = 12.98333.
    float ut_sum;
    // One step of 24 at most: up when the sum is zero or less, down when it is above 24. So 0
    // becomes 24, 24 stays, and -24 becomes 0 without a second step. Sums further out remain
    // outside the day, as 60 ends on 36 and -29.5 on -5.5.
    float ut_hours;
    std::string_view hours_line;
    // The remaining fraction of an hour times 60, cut toward zero and not rounded, so it can show
    // one minute less than was typed. A negative time gives negative minutes.
    std::string_view minutes_line;
};

class UniversalTime : public testing::TestWithParam<UniversalTimeCase> {};

TEST_P(UniversalTime, PrintsWholeHoursAndMinutes) {
    const UniversalTimeCase& c = GetParam();
    console::CaptureSession session{std::string(c.input)};
    state::DialogueState state;
    universal_time_stage(state);
    EXPECT_EQ(session.output(), expected_text(c.hours_line, c.minutes_line));
    // The sum and the wrapped value are checked apart, since different sums can print the same
    // hours and minutes.
    EXPECT_EQ(state.ut_sum.bits(), bits_of(c.ut_sum));
    EXPECT_EQ(state.ut_hours.bits(), bits_of(c.ut_hours));
    EXPECT_EQ(session.errors(), "");
}

// clang-format off
const UniversalTimeCase universal_time_cases[] = {
    {"ZoneEastOfGreenwich",     "10 30\n1\n",    9.5f,                 9.5f,               "9",  "30"},
    {"Greenwich",               "12 45\n0\n",    12.75f,               12.75f,             "12", "45"},
    {"ZoneWest",                "7 59\n-5\n",    12.983333587646484f,  12.983333587646484f, "12", "59"},
    {"TwentyMinutesShowAs19",   "10 20\n0\n",    10.333333015441895f,  10.333333015441895f, "10", "19"},
    {"PastMidnightWrapsDown",   "23.5 0\n-1\n",  24.5f,                0.5f,               "0",  "30"},
    {"BeforeMidnightWrapsUp",   "1 0\n2\n",      -1.0f,                23.0f,              "23", "0"},
    {"SumOfZeroGives24",        "0 0\n0\n",      0.0f,                 24.0f,              "24", "0"},
    {"NegativeMinutes",         "0 -30\n0\n",    -0.5f,                23.5f,              "23", "30"},
    {"SumOfMinus24GivesZero",   "0 0\n24\n",     -24.0f,               0.0f,               "0",  "0"},
    {"SumOf24StaysAt24",        "24 0\n0\n",     24.0f,                24.0f,              "24", "0"},
    {"ZoneSumOf24StaysAt24",    "20 0\n-4\n",    24.0f,                24.0f,              "24", "0"},
    {"OneStepOnlyAbove",        "30 0\n-30\n",   60.0f,                36.0f,              "36", "0"},
    {"OneStepOnlyBelow",        "0 30\n30\n",    -29.5f,               -5.5f,              "-5", "-30"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, UniversalTime, testing::ValuesIn(universal_time_cases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(UniversalTimeSteps, MinutesRoundTwiceAndTruncate) {
    console::CaptureSession session("10 20\n0\n");
    state::DialogueState state;
    universal_time_stage(state);
    // 20 / 60 rounded to a 32-bit float, slightly above one third. This is the first rounding.
    EXPECT_EQ(state.ut_minutes_fraction.bits(), bits_of(0.3333333432674408f));
    // Adding 10 rounds again, to 10.333333015. Taking the 10 away leaves 0.333333015, a little
    // below one third, and 60 times that is 19.99998, which truncates to 19.
    EXPECT_EQ(state.ut_minutes_value.bits(), bits_of(19.999980926513672f));
    EXPECT_EQ(state.ut_whole_hours, 10);
    EXPECT_EQ(state.ut_whole_minutes, 19);
}

TEST(UniversalTimeSteps, NegativeTimeKeepsItsSignInTheFraction) {
    console::CaptureSession session("0 30\n30\n");
    state::DialogueState state;
    universal_time_stage(state);
    // 0.5 - 30 = -29.5, and one step up gives -5.5. Truncation goes toward zero, so the whole
    // hours are -5 and not -6.
    EXPECT_EQ(state.ut_whole_hours, -5);
    // -5.5 less -5 leaves -0.5, and 60 times that gives the -30 minutes.
    EXPECT_EQ(state.ut_hour_fraction.bits(), bits_of(-0.5f));
    EXPECT_EQ(state.ut_whole_minutes, -30);
}

struct FaultCase {
    std::string_view name;
    // The zone is supplied in every row, though the clock time alone causes the fault: both
    // prompts are expected in the output, so the stage asks for everything before it calculates.
    std::string_view input;
    numeric::FaultKind kind;
};

class UniversalTimeFault : public testing::TestWithParam<FaultCase> {};

TEST_P(UniversalTimeFault, AbsurdInputHasNoResult) {
    const FaultCase& c = GetParam();
    console::CaptureSession session{std::string(c.input)};
    state::DialogueState state;
    try {
        universal_time_stage(state);
        // Records a failure and carries on, so the output check below still runs.
        ADD_FAILURE() << "no fault";
    } catch (const numeric::ArithmeticFault& fault) {
        EXPECT_EQ(fault.kind(), c.kind);
    }
    // Nothing is printed after the prompts.
    EXPECT_EQ(session.output(), "enter local time in hours,mins\r\nenter time zone in hours\r\n");
}

// clang-format off
const FaultCase fault_cases[] = {
    // An infinity passes the wrap and cannot be truncated.
    {"InfiniteHourAtTheTruncation",  "+INF 0\n0\n",  numeric::FaultKind::invalid_operation},
    // 1e30 hours are beyond the 64-bit integer that the truncation forms.
    {"HugeHourAtTheTruncation",      "1e30 0\n0\n",  numeric::FaultKind::invalid_operation},
    // A not-a-number meets the comparisons of the wrap.
    {"NotANumberAtTheWrap",          "+NAN 0\n0\n",  numeric::FaultKind::invalid_operation},
    // An infinity of hours and one of minutes of the other sign cancel.
    {"OpposedInfinitiesInTheSum",    "+INF -INF\n0\n", numeric::FaultKind::invalid_operation},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, UniversalTimeFault, testing::ValuesIn(fault_cases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace varnosk::timescales

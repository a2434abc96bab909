// The Julian day and the day count since the 1990 epoch: printed values and the calendar terms.
#include "timescales/julian_day.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/faults.hpp"
#include "state/dialogue_state.hpp"
#include "support/capture.hpp"
#include "support/test_support.hpp"
#include "timescales/universal_time.hpp"

namespace varnosk::timescales {
namespace {

using varnosk::test_support::bits_of;

// Types a date into julian_day_stage and checks what the stage prints and what it leaves in the
// dialogue state. One group of cases compares the console text, another the integer terms from
// which the day number is built, together with the year and month as adjusted. The single tests
// then look at stored values that the printed lines round away, and at a month term that a later
// clock-time read picks up. The fault cases show that an absurd date ends in an arithmetic fault
// after the three prompts and before a result. A capture session supplies the input and collects
// the output, so it is created before the stage runs.
struct JulianDayCase {
    std::string_view name;
    std::string_view input;  // year, month, day
    std::string_view julian_day_line;
    // Printed as a whole number, with halves going to the even neighbour: 2451545.00 less
    // 2447891.50 is 3653.5 and prints 3654, and 3654.5 one day later prints 3654 too.
    std::string_view days_since_epoch_line;
};

class JulianDay : public testing::TestWithParam<JulianDayCase> {};

TEST_P(JulianDay, PrintsJulianDayAndDayCount) {
    // The expected day numbers are 32-bit values: between 2^21 and 2^22 neighbouring floats are
    // 0.25 apart. A day of 1.1 would give 2460310.6 and lands on .50, while 1.2 would give .7 and
    // lands on .75.
    const JulianDayCase& c = GetParam();
    console::CaptureSession session{std::string(c.input)};
    state::DialogueState state;
    julian_day_stage(state);
    // The whole output is compared, so the prompts, the indentation and the carriage returns are
    // fixed along with the two numbers.
    EXPECT_EQ(session.output(),
              "enter year\r\nenter month\r\nenter day\r\n"
              "     the julian day is\r\n     " +
                  std::string(c.julian_day_line) + "\r\n     days since epoch 90 are\r\n     " +
                  std::string(c.days_since_epoch_line) + "\r\n");
}

// clang-format off
const JulianDayCase julian_day_cases[] = {
    {"NewYear2024",                 "2024 1 1",     "2460310.50", "12419"},
    {"Month13OfTheYearBefore",      "2023 13 1",    "2460310.50", "12419"},
    {"EveOfTheEpoch",               "1989 12 31",   "2447891.50", "0"},
    {"DayAfterTheEpoch",            "1990 1 1",     "2447892.50", "1"},
    {"LeapDay",                     "2024 2 29",    "2460369.50", "12478"},
    {"AfterLeapDay",                "2024 3 1",     "2460370.50", "12479"},
    {"CenturyWithoutLeapDay",       "2100 2 28",    "2488127.50", "40236"},
    {"AfterCenturyFebruary",        "2100 3 1",     "2488128.50", "40237"},
    {"FirstGregorianDay",           "1582 10 15",   "2299160.50", "-148731"},
    {"QuarterDayCountRoundsDown",   "1985 2 17.25", "2446113.75", "-1778"},
    {"HalfDayCountToEvenUp",        "2000 1 1.5",   "2451545.00", "3654"},
    {"HalfDayCountToEvenDown",      "2000 1 2.5",   "2451546.00", "3654"},
    {"SmallFractionIsLost",         "2024 1 1.1",   "2460310.50", "12419"},
    {"FractionInQuarterDaySteps",   "2024 1 1.2",   "2460310.75", "12419"},
    {"MonthZeroIsNotAdjusted",      "2024 0 1",     "2460278.50", "12387"},
    {"TypicalPass",                 "1997 6 15",    "2450614.50", "2723"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, JulianDay, testing::ValuesIn(julian_day_cases),
                         [](const auto& i) { return std::string(i.param.name); });

struct CalendarTermsCase {
    std::string_view name;
    std::string_view input;
    // Year and month are the values after the January and February adjustment, not the typed ones:
    // 2024 1 becomes 2023 13.
    float year;
    float month;
    std::int16_t gregorian_term;
    // The rows follow 365.25 times the adjusted year, cut toward zero: 2023 gives 738900.75 and so
    // 738900, and -50 gives -18262.5 and so -18262.
    std::int32_t year_term;
    // The rows follow 30.6001 times the month plus one, cut to an integer: month 13 gives 14 times
    // 30.6001, about 428.4, and so 428.
    std::int16_t month_term;
};

class CalendarTerms : public testing::TestWithParam<CalendarTermsCase> {};

TEST_P(CalendarTerms, StoredTermsAndAdjustedDate) {
    const CalendarTermsCase& c = GetParam();
    console::CaptureSession session{std::string(c.input)};
    state::DialogueState state;
    julian_day_stage(state);
    // Comparing bits asks for the exact stored float, with no tolerance.
    EXPECT_EQ(state.year.bits(), bits_of(c.year));
    EXPECT_EQ(state.month.bits(), bits_of(c.month));
    EXPECT_EQ(state.gregorian_term, c.gregorian_term);
    EXPECT_EQ(state.year_term, c.year_term);
    EXPECT_EQ(state.month_term, c.month_term);
    // The month term is kept in the clock-hours field.
    EXPECT_EQ(state.local_hours.bits(), bits_of(static_cast<float>(c.month_term)));
}

// clang-format off
const CalendarTermsCase calendar_terms_cases[] = {
    // January counts as month 13 of the year before.
    {"January",              "2024 1 1",   2023.0f, 13.0f,  -13, 738900,  428},
    {"February",             "2024 2 29",  2023.0f, 14.0f,  -13, 738900,  459},
    {"MonthZero",            "2024 0 1",   2024.0f,  0.0f,  -13, 739266,   30},
    // 2 - 20.23 + 5 = -13.23 truncates to -13.
    {"Year2023",             "2023 3 1",   2023.0f,  3.0f,  -13, 738900,  122},
    // 2 - 1.5 + 0 = 0.5 truncates to 0, one less than 2 - 1 + 0.
    {"Year150",              "150 3 1",     150.0f,  3.0f,    0,  54787,  122},
    // A month with a fraction is not adjusted.
    {"FractionalJanuary",    "2024 1.5 1", 2024.0f,  1.5f,  -13, 739266,   76},
    // Negative years: the quotient -0.5 gives 2.5, truncated to 2; the year term toward zero.
    {"NegativeYear",         "-50 6 1",   -50.0f,   6.0f,    2, -18262,  214},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, CalendarTerms, testing::ValuesIn(calendar_terms_cases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(JulianDaySteps, StoredDayAndCountAreQuarterDays) {
    console::CaptureSession session("1985 2 17.25");
    state::DialogueState state;
    julian_day_stage(state);
    EXPECT_EQ(state.julian_day.bits(), bits_of(2446113.75f));
    // 2446113.75 less 2447891.5 is -1777.75. The state keeps the quarter day, and rounding to
    // -1778 happens just for the printed line.
    EXPECT_EQ(state.days_since_epoch.bits(), bits_of(-1777.75f));
}

TEST(JulianDaySteps, MonthTermReachesAClockReadThatFindsNoNumber) {
    // The date of one pass, then a clock-time read at the end of the input: the clock hours
    // are the month term 428 of January, less the zone of 2 and wrapped once.
    console::CaptureSession session("2024 1 1");
    state::DialogueState state;
    // The input holds three numbers, all used up by the date, so the zone read finds nothing
    // either and this preset value survives into the sum.
    state.zone_hours = 2;
    julian_day_stage(state);
    // The reverse of the usual order of stages: the date has to be processed first to leave its
    // month term in the clock hours.
    universal_time_stage(state);
    EXPECT_EQ(state.ut_sum.bits(), bits_of(426.0f));
    // A single step of 24 is taken, 426 - 24 = 402, although the result is still far above a day.
    EXPECT_EQ(state.ut_hours.bits(), bits_of(402.0f));
}

struct FaultCase {
    std::string_view name;
    // For 1e17 the century is 1e15 and fits a 64-bit integer, but 365.25 times the year is about
    // 3.7e19, beyond 2^63 or about 9.2e18. For 1e30 the century itself, 1e28, is already too
    // large.
    std::string_view input;
    numeric::FaultKind kind;
};

class JulianDayFault : public testing::TestWithParam<FaultCase> {};

TEST_P(JulianDayFault, AbsurdDateHasNoResult) {
    const FaultCase& c = GetParam();
    console::CaptureSession session{std::string(c.input)};
    state::DialogueState state;
    try {
        julian_day_stage(state);
        // Reached when the stage returns normally. Without it the check of the kind, which sits in
        // the handler, would be skipped in silence.
        ADD_FAILURE() << "no fault";
    } catch (const numeric::ArithmeticFault& fault) {
        EXPECT_EQ(fault.kind(), c.kind);
    }
    // All three prompts must be there, so the fault comes after the whole date has been read, and
    // neither result label may follow.
    EXPECT_EQ(session.output(), "enter year\r\nenter month\r\nenter day\r\n");
}

// clang-format off
const FaultCase fault_cases[] = {
    {"InfiniteYearAtTheCentury",   "+INF 3 1",  numeric::FaultKind::invalid_operation},
    {"HugeYearAtTheCentury",       "1e30 3 1",  numeric::FaultKind::invalid_operation},
    // The century is small enough, the year term is not.
    {"HugeYearAtTheYearTerm",      "1e17 3 1",  numeric::FaultKind::invalid_operation},
    {"NotANumberMonth",            "2024 +NAN 1", numeric::FaultKind::invalid_operation},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, JulianDayFault, testing::ValuesIn(fault_cases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace varnosk::timescales

// Greenwich and local sidereal time through the three time-scale stages of a pass.
#include "timescales/sidereal_time.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/faults.hpp"
#include "state/dialogue_state.hpp"
#include "support/capture.hpp"
#include "support/test_support.hpp"
#include "timescales/julian_day.hpp"
#include "timescales/universal_time.hpp"

namespace varnosk::timescales {
namespace {

using varnosk::test_support::bits_of;

// Runs the three time-scale stages on one shared state and checks the sidereal times that come out
// at the end. The order matters twice: the stages read their answers from a single input in the
// order clock time, zone, date, longitude, and the sidereal stage builds on the universal time and
// the day number left in the state by the other two. Most checks cut the console text down to the
// sidereal part, while others look at the stored working values or at the full dialogue. The fault
// cases show that bad input stops the pass before a local sidereal time is printed.
void run_time_scales(state::DialogueState& state) {
    universal_time_stage(state);
    julian_day_stage(state);
    sidereal_time_stage(state);
}

// What the sidereal stage prints: everything from its first line on.
std::string sidereal_text(const std::string& output) {
    // The label is searched for because the earlier stages print text of varying length in front
    // of it.
    const std::size_t start = output.find("     the greenwich sidereal time is");
    // substr throws when its start lies past the end, so a missing label is turned into an empty
    // string. That can never equal the expected text, and the test then fails with a readable
    // comparison.
    return start == std::string::npos ? std::string() : output.substr(start);
}

// The longitude prompt stands between the two results: Greenwich time is printed before the
// longitude is read. The local label and value are indented by six spaces, the Greenwich ones by
// five.
std::string expected_text(std::string_view gst_line, std::string_view lst_line) {
    return "     the greenwich sidereal time is\r\n     " + std::string(gst_line) +
           "\r\n     enter longitude\r\n      the local sidereal time is\r\n      " +
           std::string(lst_line) + "\r\n";
}

struct SiderealCase {
    std::string_view name;
    std::string_view input;  // clock time, zone, year, month, day, longitude
    // Reduced hours of the day plus universal time scaled to sidereal rate, less 24 when the sum
    // passes the day. For 20 h on 2024 1 1 that is about 6.676880 + 20.054758 = 26.731638, printed
    // as 2.731638.
    std::string_view gst_line;
    // Longitude counts 15 degrees to the hour, and a negative zone makes it count westward. With
    // zone -5, a longitude of 75 gives 20.562595 - 5 = 15.562595, while -75 is subtracted as -5
    // hours and so raises 18.709736 to 23.709736. A sum above 24 is brought back once: 180 degrees
    // east gives 30.709736 and then 6.709736.
    std::string_view lst_line;
};

class SiderealTime : public testing::TestWithParam<SiderealCase> {};

TEST_P(SiderealTime, PrintsGreenwichAndLocalSiderealTime) {
    const SiderealCase& c = GetParam();
    console::CaptureSession session{std::string(c.input)};
    state::DialogueState state;
    run_time_scales(state);
    EXPECT_EQ(sidereal_text(session.output()), expected_text(c.gst_line, c.lst_line));
    // The error stream must stay empty even for the huge clock times, which count as ordinary
    // input here.
    EXPECT_EQ(session.errors(), "");
}

// clang-format off
const SiderealCase sidereal_cases[] = {
    {"NoonNewYear2024",             "12 0 0 2024 1 1 0",       "18.709736", "18.709736"},
    {"SumPassesTheDay",             "20 0 0 2024 1 1 0",       "2.731638",  "2.731638"},
    {"MidnightIsHour24",            "0 0 0 2024 1 1 0",        "6.742590",  "6.742590"},
    {"TypicalPassWest",             "22 0 -5 1997 6 15 75",    "20.562595", "15.562595"},
    {"ZoneEastAddsLongitude",       "12 0 1 1999 1 1 10",      "17.710550", "18.377216"},
    {"FractionalMinutes",           "14 36.86117 0 1980 4 22 0", "4.668129", "4.668129"},
    {"WestOfGreenwich",             "7 0 -5 2024 1 1 75",      "18.709736", "13.709736"},
    {"NegativeLongitudeWithWestZone", "7 0 -5 2024 1 1 -75",   "18.709736", "23.709736"},
    {"EastPassesTheDayOnce",        "13 0 1 2024 1 1 180",     "18.709736", "6.709736"},
    {"FractionOfTheDay",            "12 0 0 2024 1 1.5 0",     "18.742512", "18.742512"},
    // A zone of 0 counts the longitude east by its own sign.
    {"ZoneZeroCountsEast",          "12 0 0 2024 1 1 15",      "18.709736", "19.709736"},
    {"ZoneZeroNegativeIsWest",      "12 0 0 2024 1 1 -90",     "18.709736", "12.709736"},
    {"ZoneZeroPassesTheDayOnce",    "12 0 0 2024 1 1 150",     "18.709736", "4.709736"},
    {"ZoneZeroNegativeZeroLongitude", "12 0 0 2024 1 1 -0",    "18.709736", "18.709736"},
    // 299999968 hours of universal time: the steps of 24 hours move the stored value by 32
    // down to 2^27, then exactly, and leave 2^27 mod 24.
    {"HugeTimeStepsDown",           "300000000 0 0 2000 1 1.5 0", "8.000000", "8.000000"},
    // From 2^29 hours on a step of 24 no longer moves the stored value, which stays.
    {"StepsNoLongerMove",           "1e9 0 0 2000 1 1.5 0",
                                    "1002737920.000000", "1002737920.000000"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SiderealTime, testing::ValuesIn(sidereal_cases),
                         [](const auto& i) { return std::string(i.param.name); });

struct WorkingValuesCase {
    std::string_view name;
    std::string_view input;
    // Days from Julian day 2451545.0, negative before it: 2460310.5 gives 8765.5 and 2450614.5
    // gives -930.5.
    float j2000_days;
    // The value after the steps of 24 hours, before the universal time is added. The two rows
    // cover both directions, one coming down from above a day and one coming up from below zero.
    float gst_base_hours;
};

class SiderealWorkingValues : public testing::TestWithParam<WorkingValuesCase> {};

TEST_P(SiderealWorkingValues, StoredAfterTheReduction) {
    const WorkingValuesCase& c = GetParam();
    console::CaptureSession session{std::string(c.input)};
    state::DialogueState state;
    run_time_scales(state);
    EXPECT_EQ(state.j2000_days.bits(), bits_of(c.j2000_days));
    EXPECT_EQ(state.gst_base_hours.bits(), bits_of(c.gst_base_hours));
}

// clang-format off
const WorkingValuesCase working_values_cases[] = {
    // 582.6768798828125 less 24 steps of 24.
    {"NoonNewYear2024",  "12 0 0 2024 1 1 0",     8765.5f, 6.6768798828125f},
    // -54.44561767578125 plus 3 steps of 24.
    {"TypicalPass",      "22 0 -5 1997 6 15 75",  -930.5f, 17.55438232421875f},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SiderealWorkingValues, testing::ValuesIn(working_values_cases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SiderealTimeSteps, TypicalPassThroughTheThreeStages) {
    // The same numbers as the west row of the table, here on separate lines. Clock time 22 less
    // zone -5 is 27, which wraps to the 3 hours printed below.
    console::CaptureSession session("22 0\n-5\n1997\n6\n15\n75\n");
    state::DialogueState state;
    run_time_scales(state);
    EXPECT_EQ(session.output(),
              "enter local time in hours,mins\r\n"
              "enter time zone in hours\r\n"
              "3\r\n hours\r\n0\r\n minutes\r\n"
              "enter year\r\nenter month\r\nenter day\r\n"
              "     the julian day is\r\n     2450614.50\r\n"
              "     days since epoch 90 are\r\n     2723\r\n"
              "     the greenwich sidereal time is\r\n     20.562595\r\n"
              "     enter longitude\r\n"
              "      the local sidereal time is\r\n      15.562595\r\n");
    // 75 / 15 = 5, stored with the sign of the typed longitude. The westward direction enters when
    // it is combined with Greenwich time, not in this field.
    EXPECT_EQ(state.longitude_hours.bits(), bits_of(5.0f));
}

struct FaultCase {
    std::string_view name;
    // A day of 1e38 still fits a 32-bit float. Divided by the 36525 days of a century it is about
    // 2.7e33, whose square is near 7.5e66, far above the largest float of about 3.4e38.
    std::string_view input;
    numeric::FaultKind kind;
};

class SiderealTimeFault : public testing::TestWithParam<FaultCase> {};

TEST_P(SiderealTimeFault, AbsurdInputHasNoLocalSiderealTime) {
    const FaultCase& c = GetParam();
    console::CaptureSession session{std::string(c.input)};
    state::DialogueState state;
    try {
        run_time_scales(state);
        ADD_FAILURE() << "no fault";
    } catch (const numeric::ArithmeticFault& fault) {
        EXPECT_EQ(fault.kind(), c.kind);
    }
    // The check covers just the local result, because earlier text differs by case: a longitude
    // that is not a number is met after the Greenwich time has been printed, a bad day before
    // that.
    EXPECT_EQ(session.output().find("the local sidereal time"), std::string::npos);
}

// clang-format off
const FaultCase fault_cases[] = {
    // The not-a-number day passes the sums and meets the first comparison of the reduction.
    {"NotANumberDayAtTheReduction",  "12 0 0 2024 3 +NAN 0",    numeric::FaultKind::invalid_operation},
    // The square of the centuries is beyond the 32-bit range.
    {"HugeDayInThePolynomial",       "12 0 0 2024 3 1e38 0",    numeric::FaultKind::overflow},
    {"NotANumberLongitudeZoneZero",  "12 0 0 2024 1 1 +NAN",    numeric::FaultKind::invalid_operation},
    {"NotANumberLongitudeWest",      "7 0 -5 2024 1 1 +NAN",    numeric::FaultKind::invalid_operation},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SiderealTimeFault, testing::ValuesIn(fault_cases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace varnosk::timescales

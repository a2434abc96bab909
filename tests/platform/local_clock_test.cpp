// The zone's offset from the local and universal readings of one moment.
#include "platform/local_clock.hpp"

#include <gtest/gtest.h>

namespace {

std::tm reading(int year, int day_of_year, int hour, int minute) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_yday = day_of_year;
    time.tm_hour = hour;
    time.tm_min = minute;
    return time;
}

TEST(LocalClock, TheOffsetCrossesDaysAndYears) {
    const struct {
        std::tm local;
        std::tm universal;
        int zone_minutes;
    } cases[] = {
        {reading(2027,   3,  5, 30), reading(2027,   3,  0,  0),  330}, // +5:30, same day
        {reading(2027,   3,  1, 15), reading(2027,   2, 19, 30),  345}, // +5:45, next day
        {reading(2026, 364, 19,  0), reading(2027,   0,  0,  0), -300}, // -5, the year before
        {reading(2027,   0, 13,  0), reading(2026, 364, 23,  0),  840}, // +14, the year after
        {reading(2024, 365, 20, 30), reading(2024, 365, 23,  0), -150}, // -2:30, a leap year's end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varnosk::platform::clock_from(c.local, c.universal).zone_minutes, c.zone_minutes);
    }
}

}  // namespace

// The options of --tonight: the forms of a place, a date and a zone, and what the clock gives.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "app/tonight_command.hpp"

namespace {

using namespace varnosk::app;

// Each text goes to both readers, and an empty optional stands for a refusal. A signed number
// suits either reader, but N and S suit latitude alone and E and W longitude alone; south and west
// turn the number negative, so "33.9s" is -33.9. The limits of 90 and 180 are themselves allowed:
// "90.0001" is refused as a latitude yet is still a longitude. A sign together with a side is
// refused.
TEST(TonightOptions, PlacesTakeASignOrASide) {
    const struct {
        std::string_view text;
        std::optional<float> latitude;
        std::optional<float> longitude;
    } cases[] = {
        {     "40",        40.0f,        40.0f},
        {  "-33.9",       -33.9f,       -33.9f},
        {  "+12.5",        12.5f,        12.5f},
        {    "40N",        40.0f, std::nullopt},
        {  "33.9s",       -33.9f, std::nullopt},
        {    "77W", std::nullopt,       -77.0f},
        { "151.2E", std::nullopt,       151.2f},
        {     "90",        90.0f,        90.0f},
        {"90.0001", std::nullopt,     90.0001f},
        {    "180", std::nullopt,       180.0f},
        {"-180.01", std::nullopt, std::nullopt},
        {   "-40N", std::nullopt, std::nullopt},
        {       "", std::nullopt, std::nullopt},
        {    "1e1", std::nullopt, std::nullopt},
        {  "4.0.1", std::nullopt, std::nullopt},
        {     ".5",         0.5f,         0.5f},
        {      "N", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto latitude = read_latitude(c.text);
        const auto longitude = read_longitude(c.text);
        // Presence is asserted before the values, so the expected optional holds a number wherever
        // the branches below dereference it.
        ASSERT_EQ(latitude.has_value(), c.latitude.has_value()) << c.text;
        ASSERT_EQ(longitude.has_value(), c.longitude.has_value()) << c.text;
        if (latitude) {
            EXPECT_EQ(latitude->value(), *c.latitude) << c.text;
        }
        if (longitude) {
            EXPECT_EQ(longitude->value(), *c.longitude) << c.text;
        }
    }
}

// Decimal hours must come to whole minutes: 5.3 * 60 = 318 is taken, while 5.01 * 60 = 300.6 is
// refused. In the colon form the sign covers the minutes too, so "-09:30" is -(9 * 60 + 30) =
// -570. The limit of 840 minutes is itself allowed, and "14.25", 855 minutes, is beyond it.
TEST(TonightOptions, ZonesAreWholeMinutesWithinFourteenHours) {
    const struct {
        std::string_view text;
        std::optional<int> minutes;
    } cases[] = {
        {     "0",            0},
        {    "-5",         -300},
        {  "+5.5",          330},
        {  "5.75",          345},
        {  "-3.5",         -210},
        {"+05:30",          330},
        {"-09:30",         -570},
        {    "14",          840},
        {   "-14",         -840},
        { "+0.25",           15},
        {  "1.05",           63},
        {   "5.3",          318},
        { "14.25", std::nullopt},
        {  "5.01", std::nullopt},
        {  "5:60", std::nullopt},
        {   "5:5", std::nullopt},
        {      "", std::nullopt},
        {     "+", std::nullopt},
        {    "5.", std::nullopt},
        {  "five", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_zone_minutes(c.text), c.minutes) << c.text;
    }
}

// 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one. Year 0
// and a month of one digit are refused.
TEST(TonightOptions, DatesExist) {
    EXPECT_TRUE(read_date("2024-02-29").has_value());
    EXPECT_FALSE(read_date("2023-02-29").has_value());
    EXPECT_FALSE(read_date("1900-02-29").has_value());
    EXPECT_TRUE(read_date("2000-02-29").has_value());
    EXPECT_FALSE(read_date("2024-13-01").has_value());
    EXPECT_FALSE(read_date("0000-01-01").has_value());
    EXPECT_FALSE(read_date("2024-1-01").has_value());
    EXPECT_FALSE(read_date("2024/01/01").has_value());
}

TEST(TonightOptions, TheDefaultsAreTodayInTheZone) {
    // 2027-01-04 03:00 UT, which the system's clock shows as 2027-01-03 22:00 in zone -5.
    varnosk::platform::LocalClock clock;
    clock.year = 2027;
    clock.month = 1;
    clock.day = 3;
    clock.zone_minutes = -300;
    // This is the same instant as the calendar fields above. A zone other than the clock's own
    // needs it, since those fields hold for zone -5 alone.
    clock.unix_seconds = 1799031600;
    const std::vector<std::string_view> place = {"--latitude", "40", "--longitude", "-75"};

    const TonightOptions system = read_tonight_options(place, clock);
    ASSERT_EQ(system.error, "");
    EXPECT_EQ(system.request.zone_minutes, -300);
    EXPECT_EQ(system.request.date.day, 3);

    std::vector<std::string_view> east = place;
    east.insert(east.end(), {"--zone", "+9"});
    // 03:00 UT plus nine hours is noon on the 4th, so the day must be worked out from the seconds
    // and not copied from clock.day, which is 3.
    const TonightOptions tokyo = read_tonight_options(east, clock);
    EXPECT_EQ(tokyo.request.zone_minutes, 540);
    EXPECT_EQ(tokyo.request.date.day, 4);
    EXPECT_EQ(tokyo.format, TonightFormat::table);

    std::vector<std::string_view> dated = place;
    // An option's value may also be joined to its name by "=", unlike the separate arguments used
    // above.
    dated.insert(dated.end(), {"--date=1997-06-15", "--csv"});
    const TonightOptions given = read_tonight_options(dated, clock);
    EXPECT_EQ(given.request.date.year, 1997);
    EXPECT_EQ(given.format, TonightFormat::csv);
}

}  // namespace

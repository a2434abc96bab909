// One night's events: against an independent ephemeris, their order, the words of the states
// without events, and the table's width.
#include "tonight/night.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using varnosk::numeric::Real32;
using namespace varnosk::tonight;

// One expected crossing. The body string does double duty: level_of uses it to find the computed
// crossings, and a failed check prints it.
struct Event {
    std::string_view body;  // a planet's name, "sun", or the Sun's "civil" or "astronomical"
    // For the two twilight names this is the Sun's own direction through that level, so civil with
    // false is the Sun sinking through -6 degrees in the evening.
    bool upward;
    // The count runs on the zone's clock, so 27034 is 7 h 30 min 34 s after noon, or 19:30:34.
    int seconds;  // from the night's noon
};

// One place and date with its full list of events. The list has to be complete, because its size
// is compared with the number of computed crossings.
struct ReferenceNight {
    float latitude_degrees;
    float longitude_degrees;
    CivilDate date;
    // Minutes east of Greenwich, so -300 is five hours behind universal time.
    int zone_minutes;
    // Listed in time order for the reader; the matching looks each event up on its own and does
    // not depend on the order.
    std::vector<Event> events;
};

// PyEphem 4.1.4 (pressure 0; the body's centre at -0:50 for the Sun, -0:34 for the planets, -6
// and -18 degrees for the twilights), every rising and setting from the night's noon to the next.
const std::vector<ReferenceNight> reference_nights = {
    {  40.0f,
     -75.0f,
     {1997, 6, 15},
     -300,
     {
     {"mars", true, 749},
     {"saturn", false, 6948},
     {"mercury", false, 23568},
     {"sun", false, 27034},
     {"civil", false, 29004},
     {"venus", false, 32225},
     {"astronomical", false, 34419},
     {"jupiter", true, 38933},
     {"mars", false, 44639},
     {"saturn", true, 47626},
     {"astronomical", true, 52051},
     {"mercury", true, 56949},
     {"civil", true, 57466},
     {"sun", true, 59435},
     {"venus", true, 64564},
     {"jupiter", false, 76188},
     }     },
    {-33.87f,
     151.21f,  {2010, 7, 4},
     600, {
 {"sun", false, 17894},
 {"mercury", false, 19477},
 {"civil", false, 19548},
 {"astronomical", false, 23236},
 {"venus", false, 29424},
 {"mars", false, 35760},
 {"saturn", false, 39638},
 {"jupiter", true, 40494},
 {"astronomical", true, 63106},
 {"civil", true, 66792},
 {"sun", true, 68445},
 {"mercury", true, 70718},
 {"venus", true, 77370},
 {"mars", true, 80730},
 {"saturn", true, 83226},
 {"jupiter", false, 83930},
 }},
    { 51.48f,
     0.0f, {1975, 11, 2},
     0, {
 {"saturn", false, 5211},
 {"venus", false, 11324},
 {"jupiter", true, 13801},
 {"mercury", false, 15165},
 {"sun", false, 16348},
 {"civil", false, 18459},
 {"astronomical", false, 23145},
 {"mars", true, 25381},
 {"saturn", true, 35009},
 {"venus", true, 52307},
 {"jupiter", false, 60480},
 {"astronomical", true, 61329},
 {"mercury", true, 62676},
 {"civil", true, 66029},
 {"sun", true, 68149},
 {"mars", false, 85542},
 }  },
    { 28.61f,
     77.21f,  {2030, 3, 8},
     330, {
 {"venus", false, 10471},
 {"mercury", false, 22643},
 {"sun", false, 23119},
 {"civil", false, 24535},
 {"astronomical", false, 27819},
 {"mars", false, 28138},
 {"saturn", false, 40013},
 {"jupiter", true, 41815},
 {"venus", true, 57843},
 {"astronomical", true, 62380},
 {"civil", true, 65661},
 {"sun", true, 67074},
 {"mercury", true, 67376},
 {"mars", true, 70405},
 {"saturn", true, 78514},
 {"jupiter", false, 80190},
 }},
    {  64.0f,
     -21.9f,
     {1962, 2, 10},
     0, {
 {"saturn", false, 12943},
 {"mars", false, 13497},
 {"mercury", false, 17726},
 {"jupiter", false, 19493},
 {"sun", false, 20678},
 {"venus", false, 21322},
 {"civil", false, 23850},
 {"astronomical", false, 30553},
 {"astronomical", true, 68008},
 {"civil", true, 74679},
 {"mercury", true, 75048},
 {"saturn", true, 77397},
 {"sun", true, 77823},
 {"mars", true, 78082},
 {"jupiter", true, 78375},
 {"venus", true, 79018},
 }  },
};

// The model's mean elements and its quarter-day positions against the ephemeris: the Sun within
// 5 minutes, the planets within 12 (their worst over 1960 to 2030 is under 10).
constexpr int sun_tolerance_seconds = 300;
constexpr int planet_tolerance_seconds = 720;

// Wraps the plain floats in Real32 and checks no range. Fields of NightRequest not set here keep
// whatever defaults the type gives them.
NightRequest request_of(float latitude, float longitude, CivilDate date, int zone_minutes) {
    NightRequest request;
    request.latitude_degrees = Real32(latitude);
    request.longitude_degrees = Real32(longitude);
    request.date = date;
    request.zone_minutes = zone_minutes;
    return request;
}

// Maps an event's name to the level it crosses. The result refers into the night passed in, so the
// caller must keep that night alive while using it; the tests hold it in a local.
const LevelCrossings& level_of(const Night& night, std::string_view body) {
    if (body == "sun") {
        return night.sun.horizon;
    }
    if (body == "civil") {
        return night.sun.civil;
    }
    if (body == "astronomical") {
        return night.sun.astronomical;
    }
    // Planets are found by name, so the order of night.planets does not matter.
    for (const PlanetNight& planet : night.planets) {
        if (planet.name == body) {
            return planet.horizon;
        }
    }
    // A value-returning function cannot use the ASSERT macros, which return nothing. The failure
    // is recorded here and the Sun's horizon is returned only to give the caller a valid
    // reference.
    ADD_FAILURE() << "no body " << body;
    return night.sun.horizon;
}

// Checks in two directions. Each reference event must have a computed crossing of the same body
// and direction within tolerance, which catches missing or misplaced events; the total count then
// catches extra ones.
TEST(NightEvents, MatchTheEphemerisOneForOne) {
    for (const ReferenceNight& reference : reference_nights) {
        const Night night =
            compute_night(request_of(reference.latitude_degrees, reference.longitude_degrees,
                                     reference.date, reference.zone_minutes));
        SCOPED_TRACE(testing::Message() << reference.date.year << "-" << reference.date.month << "-"
                                        << reference.date.day);
        for (const Event& event : reference.events) {
            // Civil and astronomical are levels of the Sun, so they take the Sun's tighter
            // tolerance and not the planets'.
            const bool planet =
                event.body != "sun" && event.body != "civil" && event.body != "astronomical";
            const int tolerance = planet ? planet_tolerance_seconds : sun_tolerance_seconds;
            // Stands for no crossing found. It still fails the check below, even for the earliest
            // event: Mars rising at 749 is 750 seconds away from -1, beyond the 720 allowed.
            int nearest = -1;
            for (const Crossing& crossing : level_of(night, event.body).crossings) {
                // Only crossings in the event's direction compete, so a setting close in time
                // cannot stand in for a missing rising. The first match is taken as it is, and
                // later ones must be strictly nearer.
                if (crossing.upward == event.upward &&
                    (nearest < 0 || std::abs(crossing.seconds - event.seconds) <
                                        std::abs(nearest - event.seconds))) {
                    nearest = crossing.seconds;
                }
            }
            EXPECT_NEAR(nearest, event.seconds, tolerance)
                << event.body << (event.upward ? " rises" : " sets");
        }
        // No event that the ephemeris does not have.
        std::size_t count = 0;
        // The nautical level is left out because the reference lists hold no nautical events;
        // counting it would break the equality. Each list has 16 events, a rising and a setting
        // for each of these eight names.
        for (const std::string_view body :
             {"sun", "civil", "astronomical", "mercury", "venus", "mars", "jupiter", "saturn"}) {
            count += level_of(night, body).crossings.size();
        }
        EXPECT_EQ(count, reference.events.size());
    }
}

// Nights of every kind: the tropics, both hemispheres, the polar day and night, a zone of
// 5:45, the date line.
const std::vector<NightRequest> varied_nights = {
    request_of(40.0f, -75.0f, {1997, 6, 15}, -300),
    request_of(69.65f, 18.96f, {2024, 6, 21}, 120),
    request_of(69.65f, 18.96f, {2024, 12, 21}, 60),
    request_of(78.2f, 15.6f, {1999, 3, 10}, 60),
    request_of(-77.8f, 166.7f, {2015, 6, 20}, 720),
    request_of(27.7f, 85.3f, {2003, 9, 30}, 345),
    request_of(0.0f, -179.9f, {1960, 1, 1}, -720),
    request_of(-54.8f, -68.3f, {2029, 12, 31}, -180),
    request_of(89.9f, 0.0f, {2000, 2, 29}, 0),
    request_of(60.0f, 10.0f, {2021, 6, 1}, 120),
};

// Checks the rules that hold for any level's crossings, whatever the place or date.
void expect_alternating(const LevelCrossings& level, std::string_view what) {
    for (std::size_t index = 0; index < level.crossings.size(); ++index) {
        const Crossing& crossing = level.crossings[index];
        // The night is open at its first noon and closed at its last, so an event at exactly noon
        // belongs to the night ending then and is not reported twice.
        EXPECT_GT(crossing.seconds, 0) << what;
        EXPECT_LE(crossing.seconds, night_seconds) << what;
        // The first crossing has no predecessor, and index - 1 would wrap round for an unsigned 0.
        if (index > 0) {
            EXPECT_GT(crossing.seconds, level.crossings[index - 1].seconds) << what;
            EXPECT_NE(crossing.upward, level.crossings[index - 1].upward) << what;
        }
    }
    // Holds both ways: a level marked as crossed must list a crossing, and a level marked as
    // always above or below must list none.
    EXPECT_EQ(level.span == Span::crosses, !level.crossings.empty()) << what;
}

TEST(NightEvents, RisingsAndSettingsAlternateInTimeOrder) {
    for (const NightRequest& request : varied_nights) {
        const Night night = compute_night(request);
        SCOPED_TRACE(testing::Message() << request.latitude_degrees.value() << " "
                                        << request.date.year << "-" << request.date.month);
        expect_alternating(night.sun.horizon, "sun");
        expect_alternating(night.sun.civil, "civil");
        expect_alternating(night.sun.nautical, "nautical");
        expect_alternating(night.sun.astronomical, "astronomical");
        for (const PlanetNight& planet : night.planets) {
            expect_alternating(planet.horizon, planet.name);
            for (const Transit& transit : planet.transits) {
                // An exact comparison: a transit is on the meridian, so its azimuth must be
                // precisely north or south, not a computed value close to it.
                EXPECT_TRUE(transit.azimuth_degrees.value() == 0.0f ||
                            transit.azimuth_degrees.value() == 180.0f);
            }
            // A planet seen in the dark is seen at 5 degrees or more.
            if (planet.best.kind == BestSeen::Kind::at_time) {
                EXPECT_GE(planet.best.altitude_degrees.value(), seen_altitude_degrees);
            }
        }
    }
}

// A deeper level is passed later in the evening and earlier in the morning. For this place and
// date the ephemeris has the Sun setting at 27034, civil at 29004 and astronomical at 34419, then
// the reverse order at 52051, 57466 and 59435.
TEST(NightEvents, TheTwilightsNestInsideTheSunsNight) {
    const Night night = compute_night(varied_nights[0]);
    // ASSERT stops the test here, since the comparisons below index crossings 0 and 1.
    ASSERT_EQ(night.sun.horizon.crossings.size(), 2U);
    const std::vector<const LevelCrossings*> levels = {
        &night.sun.horizon, &night.sun.civil, &night.sun.nautical, &night.sun.astronomical};
    // Starts at 1 so that each level is compared with the shallower one before it; the list must
    // stay ordered from the horizon down.
    for (std::size_t index = 1; index < levels.size(); ++index) {
        ASSERT_EQ(levels[index]->crossings.size(), 2U);
        EXPECT_LT(levels[index - 1]->crossings[0].seconds, levels[index]->crossings[0].seconds);
        EXPECT_GT(levels[index - 1]->crossings[1].seconds, levels[index]->crossings[1].seconds);
    }
}

TEST(NightEvents, NightsWithoutEventsSayWhy) {
    // Nights are picked from varied_nights by position, here and in other tests, so a new entry
    // belongs at the end of that list. At 69.65 degrees north in late June the Sun's lowest
    // altitude is about 69.65 + 23.4 - 90, or 3 degrees above the horizon.
    const Night polar_summer = compute_night(varied_nights[1]);
    EXPECT_EQ(polar_summer.sun.horizon.span, Span::always_above);
    EXPECT_EQ(polar_summer.sun.astronomical.span, Span::always_above);
    for (const PlanetNight& planet : polar_summer.planets) {
        // With the Sun up throughout there is no darkness to see a planet in, so each must report
        // not_seen.
        EXPECT_EQ(planet.best.kind, BestSeen::Kind::not_seen) << planet.name;
    }
    EXPECT_NE(format_table(polar_summer).find("the Sun does not set"), std::string::npos);
    EXPECT_NE(format_table(polar_summer).find("no astronomical darkness"), std::string::npos);

    // The same place in December: the Sun's highest altitude is about 90 - 69.65 - 23.4, or 3
    // degrees below the horizon.
    const Night polar_winter = compute_night(varied_nights[2]);
    EXPECT_EQ(polar_winter.sun.horizon.span, Span::always_below);
    EXPECT_NE(format_table(polar_winter).find("the Sun does not rise"), std::string::npos);
    EXPECT_NE(format_table(polar_winter).find("up all night"), std::string::npos);

    // 60 degrees north in June: the Sun sets, but never 18 degrees below.
    const Night white_night = compute_night(varied_nights[9]);
    // Each level has its own span. Here the Sun sinks to about 60 + 22 - 90, or -8 degrees, which
    // crosses the horizon but stays far above -18.
    EXPECT_EQ(white_night.sun.horizon.span, Span::crosses);
    EXPECT_EQ(white_night.sun.astronomical.span, Span::always_above);
    EXPECT_NE(format_table(white_night).find("no astronomical darkness"), std::string::npos);
}

TEST(NightEvents, TimesCarryPastMidnightInAFractionalZone) {
    NightRequest request = varied_nights[5];  // +5:45
    // The 59 seconds must survive as they are and not round the time up to 18:01.
    const LocalTime evening = local_time(request, 6 * 3600 + 59);
    EXPECT_EQ(evening.hours, 18);
    EXPECT_EQ(evening.minutes, 0);
    EXPECT_EQ(evening.seconds, 59);
    EXPECT_FALSE(evening.next_day);
    // Noon plus 14 hours is hour 26, which becomes 2:00 on the next day. The date is 30 September,
    // so the carry has to reach the month as well.
    const LocalTime morning = local_time(request, 14 * 3600);
    EXPECT_EQ(morning.hours, 2);
    EXPECT_TRUE(morning.next_day);
    EXPECT_EQ(morning.date.month, 10);
    EXPECT_EQ(morning.date.day, 1);
    const std::string json = night_json(compute_night(request));
    // The offset of 345 minutes splits into 5 hours and 45 minutes.
    EXPECT_NE(json.find("\"start\":\"2003-09-30T12:00:00+05:45\""), std::string::npos);
    EXPECT_NE(json.find("\"end\":\"2003-10-01T12:00:00+05:45\""), std::string::npos);
}

TEST(NightEntries, PlainNumbersGiveTheRecordsOrNothingOutOfRange) {
    // These arguments repeat varied_nights[0], and must change with it. The entry taking plain
    // numbers has to give the same text as the path through a NightRequest.
    EXPECT_EQ(night_json_for(40.0f, -75.0f, 1997, 6, 15, -300),
              night_json(compute_night(varied_nights[0])));
    EXPECT_EQ(night_table_for(40.0f, -75.0f, 1997, 6, 15, -300),
              format_table(compute_night(varied_nights[0])));
    // Each refused input returns an empty string. The cases sit just outside a limit: latitude
    // past 90, longitude past -180, 29 February in a common year, and a zone one minute over 14
    // hours.
    EXPECT_EQ(night_json_for(90.5f, 0.0f, 1997, 6, 15, 0), "");
    EXPECT_EQ(night_json_for(0.0f, -180.5f, 1997, 6, 15, 0), "");
    EXPECT_EQ(night_json_for(0.0f, 0.0f, 2023, 2, 29, 0), "");
    EXPECT_EQ(night_json_for(0.0f, 0.0f, 2023, 2, 28, 14 * 60 + 1), "");
    // A not-a-number compares false with everything, so a range check that only asks whether the
    // value is too small or too large would let it through.
    EXPECT_EQ(night_table_for(std::numeric_limits<float>::quiet_NaN(), 0.0f, 2023, 2, 28, 0), "");
}

TEST(NightTable, FitsEightyColumns) {
    for (const NightRequest& request : varied_nights) {
        const std::string table = format_table(compute_night(request));
        std::size_t start = 0;
        while (start < table.size()) {
            const std::size_t end = table.find('\n', start);
            // Must be an ASSERT: with no line end found, end + 1 would wrap to 0 and the loop
            // would start over without end.
            ASSERT_NE(end, std::string::npos) << "the table ends in a line end";
            // The width leaves out the line end and counts bytes, which equal columns as long as
            // the table is plain ASCII.
            EXPECT_LE(end - start, 80U) << table.substr(start, end - start);
            start = end + 1;
        }
    }
}

// The segments must carry the whole text of the table, spaces and line ends included, because
// their plain concatenation is compared with format_table.
TEST(NightTable, ColoursItsPartsAndJoinsThemAsThePlainText) {
    const Night night = compute_night(varied_nights[0]);
    std::string joined;
    std::vector<std::int16_t> colours;
    for (const Segment& segment : table_segments(night)) {
        joined += segment.text;
        colours.push_back(segment.colour);
    }
    EXPECT_EQ(joined, format_table(night));
    // Fixes the number of segments as well as their order, so splitting one segment into two of
    // the same colour fails here too.
    EXPECT_EQ(colours, (std::vector<std::int16_t>{7, 4, 7, 2, 7}));
}

// Each sector is 360 / 16 = 22.5 degrees wide and reaches 11.25 to either side of its direction.
// The lower edge belongs to the sector: 11.25 is already north-north-east, and 348.75 is already
// north. The edge values are exact in binary, so they test the boundary itself.
TEST(Words, CompassPointsAreSixteenSectorsCentredOnTheirDirections) {
    const struct {
        float azimuth;
        std::string_view point;
        std::string_view letters;
    } cases[] = {
        {   0.0f,            "north",   "N"},
        { 11.24f,            "north",   "N"},
        { 11.25f, "north-north-east", "NNE"},
        {  90.0f,             "east",   "E"},
        {  99.6f,             "east",   "E"},
        {101.25f,  "east-south-east", "ESE"},
        { 191.0f,            "south",   "S"},
        {191.25f, "south-south-west", "SSW"},
        {348.74f, "north-north-west", "NNW"},
        {348.75f,            "north",   "N"},
        { 360.0f,            "north",   "N"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compass_point(Real32(c.azimuth)), c.point) << c.azimuth;
        EXPECT_EQ(compass_letters(Real32(c.azimuth)), c.letters) << c.azimuth;
    }
}

// The limits are applied before rounding: 14.9 is low although it would round to 15, and 60.01 is
// high although it would round to 60. Both 15 and 60 themselves are given in degrees.
TEST(Words, AltitudesAreLowHighOrTheirDegrees) {
    EXPECT_EQ(altitude_words(Real32(-3.0f)), "low");
    EXPECT_EQ(altitude_words(Real32(14.9f)), "low");
    EXPECT_EQ(altitude_words(Real32(15.0f)), "15 deg");
    // An exact tie in binary, and it goes up; rounding ties to even would give 34.
    EXPECT_EQ(altitude_words(Real32(34.5f)), "35 deg");
    EXPECT_EQ(altitude_words(Real32(60.0f)), "60 deg");
    EXPECT_EQ(altitude_words(Real32(60.01f)), "high");
    // The sign turns into the word above or below, and the number is printed without it.
    EXPECT_EQ(direction_words(Real32(99.6f), Real32(-11.9f)),
              "east, azimuth 99.6 deg, 11.9 deg below the horizon");
    // 40.25 is also an exact tie, but with one decimal it goes to the even digit, 40.2, unlike the
    // whole degrees of altitude_words.
    EXPECT_EQ(direction_words(Real32(202.5f), Real32(40.25f)),
              "south-south-west, azimuth 202.5 deg, 40.2 deg above the horizon");
}

}  // namespace

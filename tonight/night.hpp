// The events of one night at one place: the Sun's setting, rising and twilights, and each
// planet's rising, transit and setting, found from the dialogue's own steps.
//
// The night runs from local noon of the date to local noon of the next day. Each moment is a
// whole number of seconds from that noon; a moment is computed as the dialogue computes a pass
// for the clock time, zone, date and longitude of that instant:
//   - the sidereal time from the Julian day of the universal date at 0 h and the universal time
//     in hours (the dialogue's steps after its clock-time, date and longitude questions);
//   - the positions from the day count of the instant, its fraction of a day in the typed day,
//     as the dialogue takes a fractional day (so they move in quarter-day steps);
//   - the altitude and azimuth by the horizon stage's steps.
// Every value is a 32-bit store of the numeric model, and the search works on whole seconds and
// on comparisons of stored values: every build finds the same seconds.
//
// The search samples every body every sample_step_seconds and bisects each change of side to
// the second. A rising or setting is the altitude crossing the body's horizon (-0.8333 degrees
// for the Sun, refraction and its semi-diameter; -0.5667 for a planet, refraction alone); the
// twilights are the Sun's centre crossing -6, -12 and -18 degrees; a transit is the hour angle
// passing 0 from east to west.
//
// Use: compute_night for the values, then format_table / table_segments, night_json or
// night_csv for the words. None of them reads or writes a stream or the process's state, so
// the browser build calls them as the program does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/extended.hpp"

namespace varnosk::tonight {

using numeric::Real32;

/// A calendar date of the Gregorian calendar.
struct CivilDate {
    int year = 2000;
    int month = 1;  ///< 1 to 12
    int day = 1;    ///< 1 to the month's length
};

/// The place and the night asked for.
struct NightRequest {
    Real32 latitude_degrees;   ///< north positive, -90 to 90
    Real32 longitude_degrees;  ///< east positive, -180 to 180
    CivilDate date;            ///< the local date whose noon starts the night
    int zone_minutes = 0;      ///< the zone's clock less universal time, minutes: +330 for +5:30
};

/// The sampling step of the search: short enough for a planet that rises and sets within an
/// hour, as at 70 degrees of latitude.
inline constexpr int sample_step_seconds = 300;
/// The length of the night: noon to noon.
inline constexpr int night_seconds = 86400;

/// The horizons and twilight levels, degrees.
inline constexpr double sun_horizon_degrees = -0.8333;
inline constexpr double planet_horizon_degrees = -0.5667;
inline constexpr float civil_twilight_degrees = -6.0f;
inline constexpr float nautical_twilight_degrees = -12.0f;
inline constexpr float astronomical_twilight_degrees = -18.0f;
/// The lowest altitude at which a planet counts as seen.
inline constexpr float seen_altitude_degrees = 5.0f;

/// One passage of a body through a level: upward (a rising, a twilight's beginning) or
/// downward (a setting, a twilight's end).
struct Crossing {
    int seconds = 0;  ///< from the night's noon, the first second on the new side
    bool upward = false;
    Real32 azimuth_degrees;  ///< east of north, at that second
};

/// Where a body stands with respect to a level over the whole night.
enum class Span {
    crosses,       ///< at least one crossing
    always_above,  ///< above the level from noon to noon
    always_below,  ///< below it from noon to noon
};

/// A body's crossings of one level, in time order; upward and downward alternate.
struct LevelCrossings {
    Span span = Span::always_below;
    std::vector<Crossing> crossings;
};

/// A body on the meridian, hour angle 0: its highest point.
struct Transit {
    int seconds = 0;
    Real32 altitude_degrees;
    Real32 azimuth_degrees;  ///< 180 when it passes south of the zenith, else 0
};

/// The Sun's night.
struct SunNight {
    LevelCrossings horizon;       ///< setting and rising
    LevelCrossings civil;         ///< -6 degrees: downward the end of civil twilight
    LevelCrossings nautical;      ///< -12 degrees
    LevelCrossings astronomical;  ///< -18 degrees: below it the sky is dark
};

/// When a planet is best seen.
struct BestSeen {
    enum class Kind {
        at_time,           ///< at seconds, the Sun below -6 degrees, the planet at 5 or more
        evening_twilight,  ///< only at 5 degrees or more before the end of civil twilight
        morning_twilight,  ///< only at 5 degrees or more after its beginning
        not_seen,          ///< never at 5 degrees or more while the Sun is below -6
    };
    Kind kind = Kind::not_seen;
    int seconds = 0;  ///< for at_time and the twilights: the moment
    Real32 altitude_degrees;
    Real32 azimuth_degrees;
};

/// A planet's night.
struct PlanetNight {
    std::int16_t planet = 1;  ///< the menu number, 1 mercury to 5 saturn
    std::string_view name;    ///< "mercury" to "saturn"
    LevelCrossings horizon;   ///< risings and settings
    std::vector<Transit> transits;
    BestSeen best;
};

/// Every event of the night.
struct Night {
    NightRequest request;
    SunNight sun;
    std::array<PlanetNight, 5> planets;
};

/// The events of the night. An arithmetic fault of the model (none is known for places and
/// dates within range) is thrown as numeric::ArithmeticFault.
[[nodiscard]] Night compute_night(const NightRequest& request);

/// The local clock date and time of a moment of the night, seconds from its noon.
struct LocalTime {
    CivilDate date;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    bool next_day = false;  ///< on the date after the night's own
};
[[nodiscard]] LocalTime local_time(const NightRequest& request, int seconds_from_noon);

/// The date on a zone's clock at a moment given in seconds since 1970-01-01 0 h UT.
[[nodiscard]] CivilDate date_at(long long unix_seconds, int zone_minutes);
/// The day of the week, 0 Monday to 6 Sunday.
[[nodiscard]] int weekday(const CivilDate& date);
/// The date a number of days after (or before) another.
[[nodiscard]] CivilDate add_days(const CivilDate& date, int days);
/// Days in a month of a year, 28 to 31.
[[nodiscard]] int days_in_month(int year, int month);

// Words.

/// The azimuth as one of 16 compass points: "north", "north-north-east", ..., "north-north-west".
[[nodiscard]] std::string_view compass_point(Real32 azimuth_degrees);
/// The same as letters: "N", "NNE", ..., "NNW".
[[nodiscard]] std::string_view compass_letters(Real32 azimuth_degrees);
/// The altitude in words: "low" under 15 degrees, "high" over 60, else its whole degrees,
/// "34 deg".
[[nodiscard]] std::string altitude_words(Real32 altitude_degrees);
/// A pass's direction in words beside its degrees: "east-south-east, azimuth 99.6 deg, 11.9 deg
/// below the horizon".
[[nodiscard]] std::string direction_words(Real32 azimuth_degrees, Real32 altitude_degrees);

// Formatters.

/// One piece of the table in one of the console's colours.
struct Segment {
    std::string text;
    std::int16_t colour = 2;
};

/// The table of the night, at most 80 columns, as coloured pieces; lines end in "\n".
[[nodiscard]] std::vector<Segment> table_segments(const Night& night);
/// The table's text without colours.
[[nodiscard]] std::string format_table(const Night& night);
/// The night as one JSON object on one line, ending in "\n"; local times in ISO 8601 with the
/// zone's offset.
[[nodiscard]] std::string night_json(const Night& night);
/// The night as CSV, a header line and one row per event, "\n" line ends.
[[nodiscard]] std::string night_csv(const Night& night);

// For a caller without the program's types (the browser build's bindings).

/// The night's JSON record (night_json) for plain numbers: latitude north and longitude east
/// in degrees, stored as 32-bit floats; the date; the zone in minutes east of universal time.
/// Empty when a value is out of range (latitude beyond +-90, longitude beyond +-180, a date
/// that does not exist or outside the years 1 to 9999, a zone beyond 14 hours).
[[nodiscard]] std::string night_json_for(float latitude_degrees, float longitude_degrees, int year,
                                         int month, int day, int zone_minutes);
/// The same for the table's plain text (format_table).
[[nodiscard]] std::string night_table_for(float latitude_degrees, float longitude_degrees, int year,
                                          int month, int day, int zone_minutes);

/// The request for plain numbers as night_json_for reads them; false, and the request as it
/// was, when a value is out of range.
[[nodiscard]] bool plain_request(float latitude_degrees, float longitude_degrees, int year,
                                 int month, int day, int zone_minutes, NightRequest& request);

// A chart of the night.

/// The bodies of altitudes_at: the Sun, then the five planets by their menu numbers.
inline constexpr int charted_body_count = 6;

/// Each body's altitude at the given moments (seconds from the night's noon), by the same steps
/// as the search: [0] the Sun's, [1] to [5] the planets' by their menu numbers, each in the
/// order of the moments.
[[nodiscard]] std::array<std::vector<Real32>, charted_body_count> altitudes_at(
    const NightRequest& request, const std::vector<int>& seconds);

}  // namespace varnosk::tonight

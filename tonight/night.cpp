// The events of one night, searched for on the dialogue's own steps.
#include "tonight/night.hpp"

#include <cstdint>

#include "horizon/altitude_azimuth.hpp"
#include "horizon/equatorial_input.hpp"
#include "numeric/math_functions.hpp"
#include "planets/heliocentric.hpp"
#include "planets/orbital_elements.hpp"
#include "planets/planet_ra_dec.hpp"
#include "planets/sun.hpp"
#include "state/dialogue_state.hpp"
#include "timescales/julian_day.hpp"
#include "timescales/sidereal_time.hpp"

namespace varnosk::tonight {

using numeric::Extended;
using numeric::store;

namespace {

// Finds the events of one night for the Sun and five planets, counting time in seconds from local
// noon. Sky sets a dialogue state to a moment and runs its stages to get a body's altitude, hour
// angle and azimuth. compute_night samples each body at even steps, then find_crossings and
// find_transits look for a change between neighbouring samples and narrow it to one second by
// bisection. The Sun comes first, because best_seen needs its twilight. Calls on Sky must go at,
// altitude, then hour_angle or azimuth, since they share one state. Calendar helpers and checked
// entry points complete the file.
constexpr int seconds_per_day = 86400;
constexpr int noon_seconds = 43200;
constexpr float seconds_per_hour = 3600.0f;
constexpr float seconds_per_day_real = 86400.0f;
constexpr float half_turn_degrees = 180.0f;
constexpr float full_turn_degrees = 360.0f;
constexpr float quarter_turn_degrees = 90.0f;
constexpr float zero_degrees = 0.0f;
// Any positive zone: the sidereal stage then counts a signed longitude east positive.
constexpr std::int16_t eastward_zone = 1;
constexpr int sun = 0;
// Sizes the position cache and the samples, and ends the loops over bodies. Index 0 is the Sun, so
// planet n sits at n here but at n - 1 in Night::planets.
constexpr int body_count = 6;  // the Sun, then the planets by their menu numbers

// Days from 1970-01-01 of a Gregorian date, for any year.
long long days_from_civil(const CivilDate& date) {
    // The year is counted from March, which puts the leap day at its very end; January and
    // February therefore belong to the year before.
    const long long y = date.month <= 2 ? date.year - 1 : date.year;
    // Division in C++ rounds toward zero, so negative years are shifted first to get the floor:
    // for -1, (-1 - 399) / 400 is -1, where -1 / 400 would give 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long year_of_era = y - era * 400;
    const long long month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
    // (153 * m + 2) / 5 gives the days before month m counted from March: 0 for March, 31 for
    // April, 61 for May. It holds without a table because the 31 and 30 day months repeat every
    // five months, 153 days.
    const long long day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
    const long long day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 400 Gregorian years have 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01.
    // For 1970-01-01 the era is 4 and day_of_era is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + day_of_era - 719468;
}

// The exact inverse of days_from_civil, working back through era, year of the era and month from
// March. The two must use the same March-based year and offset, or add_days would drift.
CivilDate civil_from_days(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long day_of_era = days - era * 146097;
    // The leap days are taken out before dividing by 365. The last term matters on the final day
    // of an era: 146096 - 100 + 4 - 1 = 145999, which gives year 399; without it the result would
    // be 400.
    const long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long long month_from_march = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    const int month =
        static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    // January and February were counted in the year before, so the year goes up by one again for
    // them.
    const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day};
}

// Rounds toward minus infinity, so that instants before 1970 fall on the right day: -1 / 86400 is
// 0 in C++, but the second before the epoch belongs to day -1. The divisor must not be zero.
long long floor_divide(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

Real32 real_of(int value) {
    return store(Extended(static_cast<std::int32_t>(value)));
}

// The hour angle brought into (-180, 180]: negative east of the meridian.
Real32 signed_hour_angle(Real32 hour_angle_degrees) {
    // At most one turn is added or taken away, which is enough for angles within a turn of zero.
    // 350 becomes -10, 180 stays, and -180 becomes 180, so the boundary has one form.
    Real32 angle = hour_angle_degrees;
    if (Extended(angle) > half_turn_degrees) {
        angle = store(Extended(angle) - full_turn_degrees);
    }
    if (Extended(angle) <= -Extended(half_turn_degrees)) {
        angle = store(Extended(angle) + full_turn_degrees);
    }
    return angle;
}

// The mathematical functions' reports are the dialogue's: a search that meets the square
// root's domain error near the meridian gives its own value there instead.
class QuietMathReports {
  public:
    // Installing the silent reporter returns the one it replaces, which the destructor puts back
    // on every way out of the scope. Copying is deleted because a second object would restore the
    // reporter too, possibly while the first is still in use.
    QuietMathReports() : previous_(numeric::set_math_error_reporter([](std::string_view) {})) {}
    ~QuietMathReports() { numeric::set_math_error_reporter(previous_); }
    QuietMathReports(const QuietMathReports&) = delete;
    QuietMathReports& operator=(const QuietMathReports&) = delete;

  private:
    numeric::MathErrorReporter previous_;
};

// The sky at one moment of the night, through the dialogue's state and stages.
class Sky {
  public:
    // Local noon as seconds of universal time since 1970. The zone is subtracted because east is
    // ahead: at +330 minutes, noon is 43200 - 19800 = 23400, or 06:30 UT. The sum is in long long,
    // as seconds since 1970 can outgrow 32 bits.
    explicit Sky(const NightRequest& request)
        : request_(request),
          noon_ut_seconds_(days_from_civil(request.date) * seconds_per_day + noon_seconds -
                           static_cast<long long>(request.zone_minutes) * 60) {}

    // Moves to the moment: the sidereal time and the day count of the instant.
    void at(int seconds) {
        // Repeated calls for one moment cost nothing, so the searches may call at before each
        // reading without care.
        if (seconds == moment_) {
            return;
        }
        moment_ = seconds;
        const long long ut_seconds = noon_ut_seconds_ + seconds;
        // The UT date can differ from the local date, so it is worked out afresh from the instant.
        // Flooring keeps second_of_day within 0 to 86399, also before 1970.
        const long long day_number = floor_divide(ut_seconds, seconds_per_day);
        const int second_of_day = static_cast<int>(ut_seconds - day_number * seconds_per_day);
        const CivilDate date = civil_from_days(day_number);

        // The day count is formed twice. The first run uses the whole day, since the sidereal time
        // takes the hours separately through ut_hours; the second adds the fraction for the
        // bodies' positions, so 06:30 UT on the 15th is day 15.2708. Merging the runs would count
        // the time of day twice in the sidereal time.
        set_date(date, real_of(date.day));
        timescales::compute_julian_day(state_);
        state_.ut_hours =
            store(Extended(static_cast<std::int32_t>(second_of_day)) / seconds_per_hour);
        timescales::compute_greenwich_sidereal_time(state_);
        state_.zone_hours = eastward_zone;
        state_.longitude_degrees = request_.longitude_degrees;
        timescales::compute_local_sidereal_time(state_);

        // The day count of the instant, its fraction of a day typed in the day.
        set_date(date,
                 store(Extended(static_cast<std::int32_t>(date.day)) +
                       Extended(static_cast<std::int32_t>(second_of_day)) / seconds_per_day_real));
        timescales::compute_julian_day(state_);
    }

    // The body's altitude at the moment; its hour angle and declination stay for the calls
    // below.
    Real32 altitude(int body) {
        Position& position = positions_[static_cast<std::size_t>(body)];
        // Positions depend on the day count alone and are kept per body until its bits change;
        // neighbouring seconds can round to the same 32-bit count. The known flag is needed
        // because the initial day_bits of 0 could equal a real count.
        if (!position.known || position.day_bits != state_.days_since_epoch.bits()) {
            if (body == sun) {
                planets::compute_sun_equatorial(state_);
            } else {
                state_.planet_choice = static_cast<std::int16_t>(body);
                state_.planet_elements = planets::elements_of(state_.planet_choice);
                planets::compute_heliocentric_positions(state_);
                planets::compute_planet_equatorial(state_);
            }
            position = {true, state_.days_since_epoch.bits(), state_.planet_ra_hours,
                        state_.planet_dec_degrees};
        }
        // Written back even after a cache hit, because the shared state may still hold another
        // body's position from the call before.
        state_.planet_ra_hours = position.ra_hours;
        state_.planet_dec_degrees = position.dec_degrees;
        planets::hand_over_position(state_);
        horizon::equatorial_to_decimal(state_);
        state_.latitude_degrees = request_.latitude_degrees;
        horizon::compute_altitude(state_);
        return state_.altitude_degrees;
    }

    // The hour angle of the last altitude, in (-180, 180].
    [[nodiscard]] Real32 hour_angle() const { return signed_hour_angle(state_.hour_angle_degrees); }

    // The azimuth of the last altitude; on the meridian, where the steps have no value, the
    // meridian's own.
    Real32 azimuth() {
        // Works from what the last altitude call left in the state. Called after at without a new
        // altitude, it would mix the new moment with the old body's figures.
        horizon::compute_azimuth(state_);
        if (Extended(state_.azimuth_degrees).is_nan()) {
            return meridian_azimuth();
        }
        return state_.azimuth_degrees;
    }

    // South (180) for a body that passes south of the zenith, else north (0).
    [[nodiscard]] Real32 meridian_azimuth() const {
        // At latitude 40, a declination of 10 passes to the south and gives 180, while 60 passes
        // to the north and gives 0. The comparison holds in the southern hemisphere too: at
        // latitude -30, a declination of 10 gives 0.
        return Real32(Extended(state_.dec_decimal_degrees) < Extended(request_.latitude_degrees)
                          ? half_turn_degrees
                          : zero_degrees);
    }

  private:
    // The day is a Real32 so that it can carry a fraction; year and month are whole.
    void set_date(const CivilDate& date, Real32 day) {
        state_.year = real_of(date.year);
        state_.month = real_of(date.month);
        state_.day = day;
    }

    struct Position {
        bool known = false;
        std::uint32_t day_bits = 0;
        Real32 ra_hours;
        Real32 dec_degrees;
    };

    NightRequest request_;
    long long noon_ut_seconds_;
    // -1 means no moment has been set yet, so moments given to at must be zero or more. The first
    // call then always fills the state.
    int moment_ = -1;
    // Sky owns this state, so a search leaves the fields of a running dialogue alone.
    state::DialogueState state_{};
    std::array<Position, body_count> positions_{};
};

// One more than the number of steps, so that both ends of the night are sampled.
// sample_step_seconds should divide night_seconds exactly, or the last stretch is not searched. A
// rise and fall that both lie between two neighbouring samples leave the same side at each and
// give no event.
constexpr int sample_count = night_seconds / sample_step_seconds + 1;

struct Sample {
    Real32 altitude_degrees;
    Real32 hour_angle_degrees;
};
using Samples = std::array<Sample, sample_count>;

int sample_seconds(int index) {
    return index * sample_step_seconds;
}

// The first second on the far side of a change between two moments, by bisection.
template <class Side>
int bisect(int from, int to, bool side_at_from, Side side) {
    // Needs from on the side side_at_from and to on the other; each pass keeps that true while
    // halving the gap. If the change comes at second 250 between 0 and 600, the middles 300, 150,
    // 225 and so on close in until from is 249 and to is 250, which is returned.
    while (to - from > 1) {
        const int middle = from + (to - from) / 2;
        if (side(middle) == side_at_from) {
            from = middle;
        } else {
            to = middle;
        }
    }
    return to;
}

// Compares strictly, so a body exactly at the level counts as below it, in the samples and in the
// bisection alike. If the two tests differed, bisect could start with both ends on one side.
LevelCrossings find_crossings(Sky& sky, int body, const Samples& samples, Extended level) {
    const auto above = [&](int seconds) {
        sky.at(seconds);
        return Extended(sky.altitude(body)) > level;
    };
    LevelCrossings result;
    bool was_above = Extended(samples[0].altitude_degrees) > level;
    const bool first_above = was_above;
    for (int index = 1; index < sample_count; ++index) {
        const bool is_above =
            Extended(samples[static_cast<std::size_t>(index)].altitude_degrees) > level;
        if (is_above != was_above) {
            const int seconds =
                bisect(sample_seconds(index - 1), sample_seconds(index), was_above, above);
            // The bisection leaves the sky at the last middle it tried, which need not be the
            // answer. Moment and altitude are set again so that the azimuth belongs to the
            // crossing.
            sky.at(seconds);
            static_cast<void>(sky.altitude(body));
            result.crossings.push_back({seconds, is_above, sky.azimuth()});
        }
        was_above = is_above;
    }
    // With no change found, the first sample speaks for the whole night. crosses is set exactly
    // when the list is not empty, which later code relies on when it reads the first crossing.
    result.span = !result.crossings.empty() ? Span::crosses
                  : first_above             ? Span::always_above
                                            : Span::always_below;
    return result;
}

std::vector<Transit> find_transits(Sky& sky, int body, const Samples& samples) {
    const auto west = [&](int seconds) {
        sky.at(seconds);
        static_cast<void>(sky.altitude(body));
        return Extended(sky.hour_angle()) > zero_degrees;
    };
    std::vector<Transit> transits;
    for (int index = 1; index < sample_count; ++index) {
        const Extended before = samples[static_cast<std::size_t>(index - 1)].hour_angle_degrees;
        const Extended after = samples[static_cast<std::size_t>(index)].hour_angle_degrees;
        // East of the meridian, then west of it; not the wrap at the lower meridian.
        if (before <= zero_degrees && after > zero_degrees &&
            before > -Extended(quarter_turn_degrees)) {
            // The earlier sample is not west of the meridian, hence false as its side. The result
            // is the first second with a positive hour angle, so it lies within a second of the
            // true transit.
            const int seconds =
                bisect(sample_seconds(index - 1), sample_seconds(index), false, west);
            sky.at(seconds);
            const Real32 altitude = sky.altitude(body);
            // The azimuth comes from the meridian rule rather than the general steps, which can
            // fail to give a value this close to the meridian.
            transits.push_back({seconds, altitude, sky.meridian_azimuth()});
        }
    }
    return transits;
}

struct Interval {
    int from = 0;
    int to = 0;
};

// The spans of the night on the low side of a level's crossings.
std::vector<Interval> intervals_below(const LevelCrossings& level) {
    // Walks the crossings as a switch: down opens an interval and up closes it. Crossings down at
    // 31000 and up at 55000 give one interval; up at 20000 and down at 60000 give two, from 0 to
    // 20000 and from 60000 to the end of the night. The table's dark hours use the same walk, so
    // keep them alike.
    std::vector<Interval> intervals;
    if (level.span == Span::always_below) {
        intervals.push_back({0, night_seconds});
        return intervals;
    }
    if (level.span == Span::always_above) {
        return intervals;
    }
    int start = level.crossings.front().upward ? 0 : -1;
    for (const Crossing& crossing : level.crossings) {
        if (!crossing.upward) {
            start = crossing.seconds;
        } else if (start >= 0) {
            intervals.push_back({start, crossing.seconds});
            start = -1;
        }
    }
    if (start >= 0) {
        intervals.push_back({start, night_seconds});
    }
    return intervals;
}

BestSeen best_seen(Sky& sky, int body, const SunNight& sun_night,
                   const std::vector<Transit>& transits) {
    BestSeen best;
    bool found = false;
    // Keeps the higher of the best so far and this moment, and the earlier one on a tie. found is
    // needed because the first candidate must be taken even when it is below the horizon.
    const auto consider = [&](int seconds) {
        sky.at(seconds);
        const Real32 altitude = sky.altitude(body);
        if (!found || Extended(altitude) > Extended(best.altitude_degrees)) {
            found = true;
            best = {BestSeen::Kind::at_time, seconds, altitude, sky.azimuth()};
        }
    };
    // Over a dark span the highest point is at a transit inside it or at one of its ends.
    for (const Interval& dark : intervals_below(sun_night.civil)) {
        consider(dark.from);
        consider(dark.to);
        for (const Transit& transit : transits) {
            // The comparisons are strict because both ends have just been considered.
            if (transit.seconds > dark.from && transit.seconds < dark.to) {
                consider(transit.seconds);
            }
        }
    }
    // The best dark moment still has to reach seen_altitude_degrees. If it does not, or if the Sun
    // never goes below the civil level, the search moves on to the Sun's own crossings.
    if (found && Extended(best.altitude_degrees) >= Extended(seen_altitude_degrees)) {
        return best;
    }
    // Otherwise in the twilight, highest at the Sun's setting or its rising.
    for (const Crossing& crossing : sun_night.horizon.crossings) {
        sky.at(crossing.seconds);
        const Real32 altitude = sky.altitude(body);
        if (Extended(altitude) >= Extended(seen_altitude_degrees)) {
            // An upward crossing of the Sun is sunrise, hence the morning. Crossings are tried in
            // time order and the first one high enough is returned, so an evening view is
            // preferred to a higher one the next morning when the setting comes first.
            return {crossing.upward ? BestSeen::Kind::morning_twilight
                                    : BestSeen::Kind::evening_twilight,
                    crossing.seconds, altitude, sky.azimuth()};
        }
    }
    return {};
}

}  // namespace

Night compute_night(const NightRequest& request) {
    // Must outlive every search below, as the samples and the bisections can all meet the silenced
    // domain error.
    const QuietMathReports quiet;
    Sky sky(request);
    std::array<Samples, body_count> samples{};
    for (int index = 0; index < sample_count; ++index) {
        // Time is the outer loop, so the sidereal time and day count are worked out once per
        // sample and shared by the six bodies.
        sky.at(sample_seconds(index));
        for (int body = 0; body < body_count; ++body) {
            Sample& sample =
                samples[static_cast<std::size_t>(body)][static_cast<std::size_t>(index)];
            sample.altitude_degrees = sky.altitude(body);
            // Reads the hour angle left by the altitude call just before, so these two lines
            // cannot change places.
            sample.hour_angle_degrees = sky.hour_angle();
        }
    }

    Night night;
    night.request = request;
    const Samples& sun_samples = samples[sun];
    // All four levels are searched in the same Sun samples; only the bisections ask the sky for
    // more.
    night.sun.horizon = find_crossings(sky, sun, sun_samples, Extended(sun_horizon_degrees));
    night.sun.civil = find_crossings(sky, sun, sun_samples, Extended(civil_twilight_degrees));
    night.sun.nautical = find_crossings(sky, sun, sun_samples, Extended(nautical_twilight_degrees));
    night.sun.astronomical =
        find_crossings(sky, sun, sun_samples, Extended(astronomical_twilight_degrees));

    for (int body = 1; body < body_count; ++body) {
        PlanetNight& planet = night.planets[static_cast<std::size_t>(body - 1)];
        const Samples& planet_samples = samples[static_cast<std::size_t>(body)];
        planet.planet = static_cast<std::int16_t>(body);
        planet.name = planets::name_of(planet.planet);
        planet.horizon =
            find_crossings(sky, body, planet_samples, Extended(planet_horizon_degrees));
        planet.transits = find_transits(sky, body, planet_samples);
        // Comes after the Sun's levels and this planet's transits, both of which it reads as its
        // candidate moments.
        planet.best = best_seen(sky, body, night.sun, planet.transits);
    }
    return night;
}

std::array<std::vector<Real32>, charted_body_count> altitudes_at(const NightRequest& request,
                                                                 const std::vector<int>& seconds) {
    // The result is indexed by body, so its size must match the number of bodies the loop fills.
    static_assert(charted_body_count == body_count);
    const QuietMathReports quiet;
    Sky sky(request);
    std::array<std::vector<Real32>, charted_body_count> altitudes;
    for (std::vector<Real32>& body_altitudes : altitudes) {
        body_altitudes.reserve(seconds.size());
    }
    for (const int moment : seconds) {
        // Each body's list gets one altitude per requested moment, in the order given, so index i
        // of every list belongs to seconds[i]. No moments give empty lists.
        sky.at(moment);
        for (int body = 0; body < body_count; ++body) {
            altitudes[static_cast<std::size_t>(body)].push_back(sky.altitude(body));
        }
    }
    return altitudes;
}

// The month must be 1 to 12, as it indexes the table directly. Century years are leap only when
// divisible by 400: 2000 has 29 February, 1900 does not.
int days_in_month(int year, int month) {
    static constexpr std::array<int, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[static_cast<std::size_t>(month - 1)];
}

// Goes through the day count, so ends of months and years need no special case: 2024-02-28 plus 2
// is 2024-03-01. Negative counts go back.
CivilDate add_days(const CivilDate& date, int days) {
    return civil_from_days(days_from_civil(date) + days);
}

// The zone is added before dividing, so the day changes at local midnight: second 0 at -300
// minutes is -18000, which floors to day -1, 1969-12-31.
CivilDate date_at(long long unix_seconds, int zone_minutes) {
    return civil_from_days(
        floor_divide(unix_seconds + static_cast<long long>(zone_minutes) * 60, seconds_per_day));
}

int weekday(const CivilDate& date) {
    // 1970-01-01 was a Thursday.
    const long long days = days_from_civil(date);
    // Adding 3 makes Thursday 3 and Monday 0. The extra 7 is for days before 1970, where % gives a
    // negative result: for -1, (-1 + 7 + 3) % 7 is 2, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

LocalTime local_time(const NightRequest& request, int seconds_from_noon) {
    // Moving the origin to midnight lets plain division give the date and time. 63060 seconds from
    // noon is 106260 from midnight: one day and 19860 seconds, so 05:31 on the next date. The
    // input must not lie before the request's midnight.
    const int from_midnight = noon_seconds + seconds_from_noon;
    const int days = from_midnight / seconds_per_day;
    const int of_day = from_midnight % seconds_per_day;
    LocalTime time;
    time.date = add_days(request.date, days);
    time.next_day = days > 0;
    time.hours = of_day / 3600;
    time.minutes = of_day / 60 % 60;
    time.seconds = of_day % 60;
    return time;
}

namespace {

bool request_for(float latitude_degrees, float longitude_degrees, int year, int month, int day,
                 int zone_minutes, NightRequest& request) {
    // Comparisons of the plain numbers as they come: a not-a-number fails them all.
    if (!(latitude_degrees >= -90.0f && latitude_degrees <= 90.0f) ||
        !(longitude_degrees >= -180.0f && longitude_degrees <= 180.0f) || year < 1 || year > 9999 ||
        month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) ||
        zone_minutes < -14 * 60 || zone_minutes > 14 * 60) {
        // Returns before anything is written, so a refused request leaves the caller's object as
        // it was. The month is tested before days_in_month uses it as an index, so the order of
        // the conditions matters.
        return false;
    }
    request.latitude_degrees = Real32(latitude_degrees);
    request.longitude_degrees = Real32(longitude_degrees);
    request.date = {year, month, day};
    request.zone_minutes = zone_minutes;
    return true;
}

// Shared by the JSON and table entry points: checks the numbers, computes the night once and hands
// it to the given formatter. A refused request gives an empty string, which neither formatter
// produces for a valid night.
template <class Format>
std::string format_for(float latitude_degrees, float longitude_degrees, int year, int month,
                       int day, int zone_minutes, Format format) {
    NightRequest request;
    if (!request_for(latitude_degrees, longitude_degrees, year, month, day, zone_minutes,
                     request)) {
        return {};
    }
    return format(compute_night(request));
}

}  // namespace

// Gives callers outside the file the same checks without computing a night; false means request
// was not changed.
bool plain_request(float latitude_degrees, float longitude_degrees, int year, int month, int day,
                   int zone_minutes, NightRequest& request) {
    return request_for(latitude_degrees, longitude_degrees, year, month, day, zone_minutes,
                       request);
}

std::string night_json_for(float latitude_degrees, float longitude_degrees, int year, int month,
                           int day, int zone_minutes) {
    return format_for(latitude_degrees, longitude_degrees, year, month, day, zone_minutes,
                      night_json);
}

std::string night_table_for(float latitude_degrees, float longitude_degrees, int year, int month,
                            int day, int zone_minutes) {
    return format_for(latitude_degrees, longitude_degrees, year, month, day, zone_minutes,
                      format_table);
}

}  // namespace varnosk::tonight

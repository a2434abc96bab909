// The one record of every quantity of the dialogue.
#pragma once

#include <cstdint>

#include "numeric/extended.hpp"

namespace varnosk::state {

using numeric::Real32;

/// A planet's menu number: 1 mercury, 2 venus, 3 mars, 4 jupiter, 5 saturn.
using PlanetId = std::int16_t;

/// One planet's seven mean elements, each a 32-bit float.
struct OrbitalElements {
    Real32 period_years;                  ///< orbital period, tropical years
    Real32 epoch_longitude_degrees;       ///< mean longitude at the epoch
    Real32 perihelion_longitude_degrees;  ///< longitude of perihelion
    Real32 eccentricity;                  ///< eccentricity of the orbit
    Real32 semi_major_axis_au;            ///< semi-major axis
    Real32 inclination_degrees;           ///< inclination to the ecliptic
    Real32 node_longitude_degrees;        ///< longitude of the ascending node
};

/// A right ascension and a declination as two triples, each part a signed number of its own.
struct EquatorialPosition {
    Real32 ra_hours;     ///< right ascension, hours part
    Real32 ra_minutes;   ///< right ascension, minutes of time
    Real32 ra_seconds;   ///< right ascension, seconds of time
    Real32 dec_degrees;  ///< declination, degrees part, north positive
    Real32 dec_minutes;  ///< declination, minutes of arc
    Real32 dec_seconds;  ///< declination, seconds of arc
};

/// Every answer, result and working value of the dialogue: one instance for the whole run,
/// all zero at start, never reset. A field keeps its last value until it is written again,
/// across passes.
struct DialogueState {
    // Universal time.
    Real32 local_hours;           ///< clock hours as typed; also the Julian day's month term, days
    Real32 local_minutes;         ///< clock minutes as typed
    std::int16_t zone_hours = 0;  ///< time zone, whole hours, east positive
    Real32 ut_hours;              ///< universal time, decimal hours, after the day wrap
    Real32 ut_minutes_fraction;   ///< the clock minutes in hours: local_minutes / 60
    Real32 ut_sum;                ///< universal time before the day wrap, decimal hours
    std::int16_t ut_whole_hours = 0;    ///< ut_hours truncated, whole hours
    Real32 ut_hour_fraction;            ///< ut_hours less its whole hours, hours
    Real32 ut_minutes_value;            ///< ut_hour_fraction in minutes
    std::int16_t ut_whole_minutes = 0;  ///< ut_minutes_value truncated, whole minutes

    // Julian day and the day count since the 1990 epoch.
    Real32 year;              ///< as typed; January and February store back the year less 1
    Real32 month;             ///< as typed; January and February store back the month plus 12
    Real32 day;               ///< day of the month, may carry a fraction of a day
    Real32 julian_day;        ///< Julian day of the date, days
    Real32 days_since_epoch;  ///< julian_day - 2447891.5, days
    Real32 century_quotient;  ///< year / 100, centuries, not truncated
    std::int16_t century_whole = 0;    ///< century_quotient truncated, whole centuries
    std::int16_t century_quarter = 0;  ///< century_whole / 4 truncated, whole 400-year spans
    std::int16_t gregorian_term = 0;   ///< the Gregorian correction, days
    std::int32_t year_term = 0;        ///< the days of the whole years, truncated
    std::int16_t month_term = 0;       ///< the days of the whole months, truncated

    // Sidereal time.
    Real32 gst_hours;          ///< Greenwich sidereal time, hours
    Real32 longitude_degrees;  ///< as typed, without a side
    Real32 lst_hours;          ///< local sidereal time, hours
    Real32 j2000_days;         ///< julian_day - 2451545, days
    Real32 j2000_centuries;    ///< j2000_days / 36525, Julian centuries
    Real32 gst_base_hours;     ///< sidereal time at the Julian day's instant, hours
    Real32 ut_sidereal_hours;  ///< universal time in sidereal hours
    Real32 longitude_hours;    ///< longitude_degrees / 15, hours

    // The dialogue's own answers.
    std::int16_t mode_choice = 0;   ///< 2 takes the typed path, anything else the planet path
    std::int16_t again_choice = 0;  ///< 1 starts another pass

    // Planet menu and elements.
    std::int16_t planet_choice = 0;   ///< the menu number as read, not checked against 1..5
    OrbitalElements planet_elements;  ///< the last valid planet's row; zero before the first

    // Heliocentric positions: angles in degrees, distances in astronomical units.
    Real32 planet_travel_degrees;               ///< mean planet's angle since the epoch
    Real32 planet_mean_anomaly_degrees;         ///< not reduced
    Real32 planet_orbit_longitude_degrees;      ///< longitude in the orbit
    Real32 planet_true_anomaly_degrees;         ///< not reduced
    Real32 planet_radius_au;                    ///< radius vector
    Real32 planet_latitude_degrees;             ///< latitude above the ecliptic
    Real32 planet_node_offset_degrees;          ///< projected longitude less the node's
    Real32 planet_projected_longitude_degrees;  ///< onto the ecliptic, not reduced
    Real32 planet_projected_radius_au;          ///< radius vector projected onto the ecliptic
    Real32 earth_travel_degrees;                ///< mean Earth's angle since the epoch
    Real32 earth_mean_anomaly_degrees;          ///< not reduced
    Real32 earth_longitude_degrees;             ///< the Earth's heliocentric longitude
    Real32 earth_true_anomaly_degrees;          ///< not reduced
    Real32 earth_radius_au;                     ///< the Earth's radius vector

    // The planet's geocentric position.
    Real32 geo_longitude_degrees;  ///< ecliptic longitude; beyond 360 for the outer formula
    Real32 geo_latitude_degrees;   ///< ecliptic latitude
    Real32 obliquity_degrees;      ///< obliquity of the ecliptic for this menu number
    Real32 planet_dec_degrees;     ///< declination, decimal degrees
    Real32 planet_ra_hours;        ///< right ascension, decimal hours

    // The equatorial position, typed or handed over, and its decimal form.
    EquatorialPosition position;
    Real32 ra_decimal_hours;     ///< right ascension, decimal hours
    Real32 dec_decimal_degrees;  ///< declination, decimal degrees

    // Altitude and azimuth.
    Real32 latitude_degrees;    ///< as typed, north positive
    Real32 hour_angle_degrees;  ///< local sidereal time less right ascension, degrees, not reduced
    Real32 sin_altitude;        ///< sine of the altitude, no unit
    Real32 altitude_degrees;    ///< above the horizon, negative below
    Real32 azimuth_divisor;     ///< cosine of the latitude times cosine of the altitude, no unit
    Real32 azimuth_degrees;     ///< east of north
    Real32 sin_hour_angle;      ///< sine of the hour angle, no unit
};

}  // namespace varnosk::state

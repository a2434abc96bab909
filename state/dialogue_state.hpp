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
    Real32 ra_hours;
    Real32 ra_minutes;
    Real32 ra_seconds;
    Real32 dec_degrees;
    Real32 dec_minutes;
    Real32 dec_seconds;
};

/// Every answer, result and working value of the dialogue: one instance for the whole run,
/// all zero at start, never reset. A field keeps its last value until it is written again,
/// across passes.
struct DialogueState {
    // Universal time.
    Real32 local_hours;    ///< clock hours as typed; the Julian day stores its month term here
    Real32 local_minutes;  ///< clock minutes as typed
    std::int16_t zone_hours = 0;  ///< time zone, whole hours, east positive
    Real32 ut_hours;              ///< universal time, decimal hours, after the day wrap
    Real32 ut_minutes_fraction;   ///< local_minutes / 60
    Real32 ut_sum;                ///< universal time before the day wrap
    std::int16_t ut_whole_hours = 0;
    Real32 ut_hour_fraction;
    Real32 ut_minutes_value;
    std::int16_t ut_whole_minutes = 0;

    // Julian day and the day count since the 1990 epoch.
    Real32 year;   ///< as typed; January and February store back the year less 1
    Real32 month;  ///< as typed; January and February store back the month plus 12
    Real32 day;    ///< day of the month, may carry a fraction of a day
    Real32 julian_day;
    Real32 days_since_epoch;  ///< julian_day - 2447891.5
    Real32 century_quotient;  ///< year / 100, not truncated
    std::int16_t century_whole = 0;
    std::int16_t century_quarter = 0;
    std::int16_t gregorian_term = 0;
    std::int32_t year_term = 0;
    std::int16_t month_term = 0;

    // Sidereal time.
    Real32 gst_hours;          ///< Greenwich sidereal time, hours
    Real32 longitude_degrees;  ///< as typed, without a side
    Real32 lst_hours;          ///< local sidereal time, hours
    Real32 j2000_days;
    Real32 j2000_centuries;
    Real32 gst_base_hours;
    Real32 ut_sidereal_hours;
    Real32 longitude_hours;

    // The dialogue's own answers.
    std::int16_t mode_choice = 0;   ///< 2 takes the typed path, anything else the planet path
    std::int16_t again_choice = 0;  ///< 1 starts another pass

    // Planet menu and elements.
    std::int16_t planet_choice = 0;
    OrbitalElements planet_elements;

    // Heliocentric positions.
    Real32 planet_travel_degrees;
    Real32 planet_mean_anomaly_degrees;
    Real32 planet_orbit_longitude_degrees;
    Real32 planet_true_anomaly_degrees;
    Real32 planet_radius_au;
    Real32 planet_latitude_degrees;
    Real32 planet_node_offset_degrees;
    Real32 planet_projected_longitude_degrees;
    Real32 planet_projected_radius_au;
    Real32 earth_travel_degrees;
    Real32 earth_mean_anomaly_degrees;
    Real32 earth_longitude_degrees;
    Real32 earth_true_anomaly_degrees;
    Real32 earth_radius_au;

    // The planet's geocentric position.
    Real32 geo_longitude_degrees;
    Real32 geo_latitude_degrees;
    Real32 obliquity_degrees;
    Real32 planet_dec_degrees;
    Real32 planet_ra_hours;

    // The equatorial position, typed or handed over, and its decimal form.
    EquatorialPosition position;
    Real32 ra_decimal_hours;
    Real32 dec_decimal_degrees;

    // Altitude and azimuth.
    Real32 latitude_degrees;  ///< as typed, north positive
    Real32 hour_angle_degrees;
    Real32 sin_altitude;
    Real32 altitude_degrees;
    Real32 azimuth_divisor;
    Real32 azimuth_degrees;
    Real32 sin_hour_angle;
};

}  // namespace varnosk::state

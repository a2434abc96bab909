// The fields of a pass's record: every answer and every printed result, named once.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.hpp"

namespace varnosk::state {

/// The fields of a record, in the order in which a pass asks and prints them. The stages name
/// the field of each answer and each result; a device that keeps records knows them by it.
enum class Field : console::FieldId {
    pass,
    local_hours,
    local_minutes,
    zone_hours,
    ut_whole_hours,
    ut_whole_minutes,
    year,
    month,
    day,
    julian_day,
    days_since_epoch,
    gst_hours,
    longitude_degrees,
    lst_hours,
    mode_choice,
    planet_choice,
    planet,
    ra_hours,
    ra_minutes,
    ra_seconds,
    dec_degrees,
    dec_minutes,
    dec_seconds,
    ra_decimal_hours,
    dec_decimal_degrees,
    latitude_degrees,
    altitude_degrees,
    azimuth_degrees,
    fault,
};
inline constexpr std::size_t field_count = static_cast<std::size_t>(Field::fault) + 1;

/// The name of each field, as the CSV header and the JSON keys give it.
inline constexpr std::array<std::string_view, field_count> field_names = {
    "pass",
    "local_hours",
    "local_minutes",
    "zone_hours",
    "ut_whole_hours",
    "ut_whole_minutes",
    "year",
    "month",
    "day",
    "julian_day",
    "days_since_epoch",
    "gst_hours",
    "longitude_degrees",
    "lst_hours",
    "mode_choice",
    "planet_choice",
    "planet",
    "ra_hours",
    "ra_minutes",
    "ra_seconds",
    "dec_degrees",
    "dec_minutes",
    "dec_seconds",
    "ra_decimal_hours",
    "dec_decimal_degrees",
    "latitude_degrees",
    "altitude_degrees",
    "azimuth_degrees",
    "fault",
};

}  // namespace varnosk::state

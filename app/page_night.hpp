// The night as the page's Tonight panel draws it: the records, the table and a chart's curves,
// from the same steps as varnosk --tonight.
#pragma once

#include <string>

#include "tonight/night.hpp"

namespace varnosk::app {

/// The moments of the chart's curves: every this many seconds from the night's noon to the next.
inline constexpr int chart_step_seconds = 300;

/// One JSON object on one line:
///   "night":        the records of --tonight --json
///   "table":        the table as [text, colour] pieces, the colour a console colour number
///   "step_seconds": chart_step_seconds
///   "altitudes":    {"sun": [...], "mercury": [...], ..., "saturn": [...]}, degrees at each
///                   step from the night's noon to the next noon
/// An arithmetic fault of the model gives {"error": "its message"} instead.
[[nodiscard]] std::string page_night(const tonight::NightRequest& request);

}  // namespace varnosk::app

/// The page's call (the browser build exports it): page_night at a place (degrees, north and
/// east positive), for a local date and a zone in minutes east of universal time, the numbers
/// read as tonight::plain_request reads them; {"error": ...} when one is out of range. The text
/// stays until the next call.
extern "C" const char* varnosk_page_night(float latitude_degrees, float longitude_degrees, int year,
                                          int month, int day, int zone_minutes);

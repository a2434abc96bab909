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

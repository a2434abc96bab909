// varnosk --tonight: the events of one night at one place, as a table or as records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "tonight/night.hpp"

namespace varnosk::app {

enum class TonightFormat { table, json, csv };

/// What the options of --tonight ask for, or the one line that says what is wrong.
struct TonightOptions {
    tonight::NightRequest request;
    TonightFormat format = TonightFormat::table;
    std::string error;  ///< empty when the options are good
};

/// Reads the options after --tonight. --latitude and --longitude are required; --zone
/// defaults to the clock's offset, --date to today's date in the zone. Each takes its value as the
/// next argument or after "=".
TonightOptions read_tonight_options(const std::vector<std::string_view>& arguments,
                                    const platform::LocalClock& clock);

/// A latitude: "40", "-33.9", "40N", "33.9S"; none beyond 90.
std::optional<numeric::Real32> read_latitude(std::string_view text);
/// A longitude: "-77", "77W", "151.2E"; none beyond 180.
std::optional<numeric::Real32> read_longitude(std::string_view text);
/// A date "YYYY-MM-DD" of the years 1 to 9999.
std::optional<tonight::CivilDate> read_date(std::string_view text);
/// A zone in hours, "+5.5", "-3.5", "5.75", or "+05:30": a whole number of minutes within 14
/// hours of universal time.
std::optional<int> read_zone_minutes(std::string_view text);

/// Runs --tonight: the night on standard output (the table in the console's colours at a
/// terminal), exit status 0; a wrong option on standard error, status 2.
int run_tonight(const std::vector<std::string_view>& arguments);

}  // namespace varnosk::app

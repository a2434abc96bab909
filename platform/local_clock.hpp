// The local clock from the two readings of one moment, which each port takes from its system.
#pragma once

#include <ctime>

#include "platform/platform.hpp"

namespace varnosk::platform {

/// The local date, and the zone's offset as the difference of the local and the universal
/// reading of the same moment: their dates differ by a day at most.
inline LocalClock clock_from(const std::tm& local, const std::tm& universal,
                             long long unix_seconds = 0) {
    LocalClock clock;
    clock.unix_seconds = unix_seconds;
    clock.year = local.tm_year + 1900;
    clock.month = local.tm_mon + 1;
    clock.day = local.tm_mday;
    int day_difference = local.tm_yday - universal.tm_yday;
    if (local.tm_year != universal.tm_year) {
        day_difference = local.tm_year > universal.tm_year ? 1 : -1;
    }
    clock.zone_minutes = day_difference * 1440 + (local.tm_hour - universal.tm_hour) * 60 +
                         (local.tm_min - universal.tm_min);
    return clock;
}

}  // namespace varnosk::platform

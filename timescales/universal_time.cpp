// The universal-time stage: clock time and zone to universal time, wrapped into the day once.
#include "timescales/universal_time.hpp"

#include "console/console.hpp"
#include "numeric/extended.hpp"
#include "numeric/truncate.hpp"
#include "state/record_fields.hpp"

namespace varnosk::timescales {

using numeric::Extended;
using numeric::store;
using numeric::truncate_toward_zero_16;
using state::Field;

namespace {

constexpr float minutes_per_hour = 60.0f;
constexpr float hours_per_day = 24.0f;
constexpr float midnight_hours = 0.0f;

constexpr console::Question zone_question{"enter time zone in hours\r\n", Field::zone_hours};

constexpr console::Result ut_whole_hours_result{"%d\r\n", Field::ut_whole_hours};
constexpr console::Result ut_whole_minutes_result{"%d\r\n", Field::ut_whole_minutes};

}  // namespace

void universal_time_stage(state::DialogueState& state) {
    console::say(local_time_question);
    console::ask(local_time_question, state.local_hours, state.local_minutes);
    // The minutes are turned into hours before the zone is asked.
    state.ut_minutes_fraction = store(Extended(state.local_minutes) / minutes_per_hour);

    console::say(zone_question);
    console::ask(zone_question, state.zone_hours);
    state.ut_sum =
        store(Extended(state.local_hours) + state.ut_minutes_fraction - state.zone_hours);

    // One step at most, no loop: a sum of 60 stays 36. A sum of exactly 24 is kept as 24, as the
    // sum of 0 becomes 24: the day is (0, 24].
    if (Extended(state.ut_sum) > hours_per_day) {
        state.ut_hours = store(Extended(state.ut_sum) - hours_per_day);
    } else if (Extended(state.ut_sum) <= midnight_hours) {
        state.ut_hours = store(Extended(state.ut_sum) + hours_per_day);
    } else {
        state.ut_hours = state.ut_sum;
    }

    state.ut_whole_hours = truncate_toward_zero_16(state.ut_hours);
    state.ut_hour_fraction = store(Extended(state.ut_hours) - state.ut_whole_hours);
    state.ut_minutes_value = store(Extended(state.ut_hour_fraction) * minutes_per_hour);
    // Truncated, never rounded: 10:20 can show 19 minutes.
    state.ut_whole_minutes = truncate_toward_zero_16(state.ut_minutes_value);

    console::say(ut_whole_hours_result, state.ut_whole_hours);
    console::say(" hours\r\n");
    console::say(ut_whole_minutes_result, state.ut_whole_minutes);
    console::say(" minutes\r\n");
}

}  // namespace varnosk::timescales

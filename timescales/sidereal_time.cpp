// The sidereal-time stage: Greenwich sidereal time from the Julian day and universal time, then
// the local sidereal time for a longitude typed without a side.
#include "timescales/sidereal_time.hpp"

#include <cstdint>

#include "console/console.hpp"
#include "numeric/extended.hpp"
#include "state/record_fields.hpp"
#include "timescales/day_reduction.hpp"

namespace varnosk::timescales {

using numeric::Extended;
using numeric::store;
using state::Field;

namespace {

constexpr float j2000_julian_day = 2451545.0f;
constexpr float days_per_century = 36525.0f;
constexpr double gst_at_j2000_hours = 6.697374558;
constexpr double gst_hours_per_century = 2400.051336;
constexpr double gst_hours_per_century_squared = 2.5862e-05;
constexpr double sidereal_hours_per_ut_hour = 1.002737909;
constexpr float degrees_per_hour = 15.0f;
constexpr float hours_per_day = 24.0f;
constexpr float zero_hours = 0.0f;
constexpr float zero_degrees = 0.0f;
constexpr std::int16_t greenwich_zone = 0;

constexpr console::Question longitude_question{"     enter longitude\r\n",
                                               Field::longitude_degrees};

constexpr console::Result gst_hours_result{"     %f\r\n", Field::gst_hours};
constexpr console::Result lst_hours_result{"      %f\r\n", Field::lst_hours};

}  // namespace

void sidereal_time_stage(state::DialogueState& state) {
    compute_greenwich_sidereal_time(state);

    console::say("     the greenwich sidereal time is\r\n");
    console::say(gst_hours_result, state.gst_hours);

    console::say(longitude_question);
    console::ask(longitude_question, state.longitude_degrees);
    compute_local_sidereal_time(state);

    console::say("      the local sidereal time is\r\n");
    console::say(lst_hours_result, state.lst_hours);
}

void compute_greenwich_sidereal_time(state::DialogueState& state) {
    state.j2000_days = store(Extended(state.julian_day) - j2000_julian_day);
    state.j2000_centuries = store(Extended(state.j2000_days) / days_per_century);
    const Extended centuries = state.j2000_centuries;
    state.gst_base_hours = store((centuries * gst_hours_per_century + gst_at_j2000_hours) +
                                 (centuries * centuries) * gst_hours_per_century_squared);
    state.gst_base_hours = add_days_while_negative(state.gst_base_hours);
    state.gst_base_hours = subtract_days_while_above_day(state.gst_base_hours);

    // Universal time is taken as the previous stage left it, also outside 0..24.
    state.ut_sidereal_hours = store(Extended(state.ut_hours) * sidereal_hours_per_ut_hour);
    state.gst_hours = store(Extended(state.gst_base_hours) + state.ut_sidereal_hours);
    state.gst_hours = subtract_days_while_above_day(state.gst_hours);
    state.gst_hours = add_days_while_negative(state.gst_hours);
}

void compute_local_sidereal_time(state::DialogueState& state) {
    if (state.zone_hours == greenwich_zone && Extended(state.longitude_degrees) == zero_degrees) {
        state.lst_hours = state.gst_hours;
    } else {
        state.longitude_hours = store(Extended(state.longitude_degrees) / degrees_per_hour);
        // The side of Greenwich comes from the zone: a negative zone counts the longitude west.
        // A zone of 0 counts it east, so that a negative number is west.
        if (state.zone_hours < greenwich_zone) {
            state.lst_hours = store(Extended(state.gst_hours) - state.longitude_hours);
        } else {
            state.lst_hours = store(Extended(state.gst_hours) + state.longitude_hours);
        }
        // One correction each way, no loop: beyond 360 degrees the result stays outside the day.
        if (Extended(state.lst_hours) > hours_per_day) {
            state.lst_hours = store(Extended(state.lst_hours) - hours_per_day);
        }
        if (Extended(state.lst_hours) < zero_hours) {
            state.lst_hours = store(Extended(state.lst_hours) + hours_per_day);
        }
    }
}

}  // namespace varnosk::timescales

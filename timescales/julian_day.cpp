// The Julian-day stage: the typed date to the Julian day and the days since the 1990 epoch.
#include "timescales/julian_day.hpp"

#include <cstdint>

#include "console/console.hpp"
#include "numeric/extended.hpp"
#include "numeric/truncate.hpp"
#include "state/record_fields.hpp"

namespace varnosk::timescales {

using numeric::Extended;
using numeric::Real32;
using numeric::store;
using numeric::truncate_toward_zero;
using numeric::truncate_toward_zero_16;
using state::Field;

namespace {

constexpr float january = 1.0f;
constexpr float february = 2.0f;
constexpr float months_per_year = 12.0f;
constexpr float one_year = 1.0f;
constexpr float years_per_century = 100.0f;
constexpr std::int16_t centuries_per_leap_century = 4;
constexpr std::int16_t gregorian_base_days = 2;
constexpr float days_per_year = 365.25f;
constexpr float one_month = 1.0f;
constexpr double days_per_month = 30.6001;
// 0.0015 day short of the half day, so that a whole day's sum rounds to the .5 above it.
constexpr double julian_day_offset = 1720994.4985;
constexpr float epoch_1990_julian_day = 2447891.5f;

constexpr console::Question year_question{"enter year\r\n", Field::year};
constexpr console::Question month_question{"enter month\r\n", Field::month};
constexpr console::Question day_question{"enter day\r\n", Field::day};

constexpr console::Result julian_day_result{"     %.2f\r\n", Field::julian_day};
constexpr console::Result days_since_epoch_result{"     %.0f\r\n", Field::days_since_epoch};

}  // namespace

void julian_day_stage(state::DialogueState& state) {
    console::say(year_question);
    console::ask(year_question, state.year);
    console::say(month_question);
    console::ask(month_question, state.month);
    console::say(day_question);
    console::ask(day_question, state.day);
    compute_julian_day(state);

    console::say("     the julian day is\r\n");
    console::say(julian_day_result, state.julian_day);
    console::say("     days since epoch 90 are\r\n");
    console::say(days_since_epoch_result, state.days_since_epoch);
}

void compute_julian_day(state::DialogueState& state) {
    // January and February count as months 13 and 14 of the year before. The adjusted values
    // go back into the typed fields, where a later pass's unreadable answer finds them.
    if (Extended(state.month) == january || Extended(state.month) == february) {
        state.year = store(Extended(state.year) - one_year);
        state.month = store(Extended(state.month) + months_per_year);
    }

    // The Gregorian correction is applied for every year, and takes the quotient with its
    // fraction: years 1 to 199 other than 100 come out one day less.
    state.century_quotient = store(Extended(state.year) / years_per_century);
    state.century_whole = truncate_toward_zero_16(state.century_quotient);
    state.century_quarter =
        static_cast<std::int16_t>(state.century_whole / centuries_per_leap_century);
    state.gregorian_term = truncate_toward_zero_16(
        store(Extended(gregorian_base_days) - state.century_quotient + state.century_quarter));
    state.year_term = truncate_toward_zero(store(Extended(state.year) * days_per_year));
    state.month_term =
        truncate_toward_zero_16(store((Extended(state.month) + one_month) * days_per_month));

    const Real32 gregorian_days = store(state.gregorian_term);
    const Real32 year_days = store(state.year_term);
    // The month term has no field of its own and is kept in the clock-hours field, not in a
    // local: a clock-hours answer that cannot be read in the next pass leaves it there.
    state.local_hours = store(state.month_term);

    state.julian_day = store(Extended(gregorian_days) + year_days + state.local_hours + state.day +
                             julian_day_offset);
    state.days_since_epoch = store(Extended(state.julian_day) - epoch_1990_julian_day);
}

}  // namespace varnosk::timescales

// The equatorial position: the typed triples and their reduction to decimal hours and degrees.
#include "horizon/equatorial_input.hpp"

#include "console/colours.hpp"
#include "console/console.hpp"
#include "numeric/extended.hpp"
#include "state/record_fields.hpp"

namespace varnosk::horizon {

namespace {

using console::colour::light_grey;
using console::colour::red;
using numeric::Extended;
using numeric::Real32;
using numeric::store;
using state::Field;

constexpr float sixty = 60.0f;  // seconds per minute and minutes per hour (or degree)

constexpr console::Question ra_question{"     input r.a. in hours mins secs\r\n", Field::ra_hours,
                                        Field::ra_minutes, Field::ra_seconds};
constexpr console::Question dec_question{"     input decl.in deg min sec\r\n", Field::dec_degrees,
                                         Field::dec_minutes, Field::dec_seconds};

}  // namespace

void enter_equatorial_position(state::DialogueState& state) {
    state::EquatorialPosition& position = state.position;
    console::set_colour(red);
    console::say(ra_question);
    console::set_colour(light_grey);
    console::say("     -------------------------------\r\n");
    console::ask(ra_question, position.ra_hours, position.ra_minutes, position.ra_seconds);
    console::set_colour(red);
    console::say(dec_question);
    console::set_colour(light_grey);
    console::say("     ---------------------------\r\n");
    console::ask(dec_question, position.dec_degrees, position.dec_minutes, position.dec_seconds);
    // The colour stays light grey: the latitude prompt sets its own.
}

void equatorial_to_decimal(state::DialogueState& state) {
    const state::EquatorialPosition& position = state.position;
    // Each part keeps its own sign, and every operation is stored before the next one reads it,
    // so 0 0 36 gives the float just above 0.01.
    const Real32 ra_seconds_in_minutes = store(Extended(position.ra_seconds) / sixty);
    const Real32 ra_minutes_total = store(Extended(ra_seconds_in_minutes) + position.ra_minutes);
    const Real32 ra_minutes_in_hours = store(Extended(ra_minutes_total) / sixty);
    state.ra_decimal_hours = store(Extended(ra_minutes_in_hours) + position.ra_hours);
    const Real32 dec_seconds_in_minutes = store(Extended(position.dec_seconds) / sixty);
    const Real32 dec_minutes_total = store(Extended(dec_seconds_in_minutes) + position.dec_minutes);
    const Real32 dec_minutes_in_degrees = store(Extended(dec_minutes_total) / sixty);
    state.dec_decimal_degrees = store(Extended(dec_minutes_in_degrees) + position.dec_degrees);
}

void keep_decimal_position(const state::DialogueState& state) {
    console::keep(state.ra_decimal_hours, Field::ra_decimal_hours);
    console::keep(state.dec_decimal_degrees, Field::dec_decimal_degrees);
}

}  // namespace varnosk::horizon

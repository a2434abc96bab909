// The equatorial position: the typed triples and their reduction to decimal hours and degrees.
#include "horizon/equatorial_input.hpp"

#include <cstdint>

#include "console/console.hpp"
#include "numeric/extended.hpp"

namespace varnosk::horizon {

namespace {

using numeric::Extended;
using numeric::store;

constexpr std::int16_t red = 4;
constexpr std::int16_t light_grey = 7;

constexpr float sixty = 60.0f;  // seconds per minute and minutes per hour (or degree)

}  // namespace

void enter_equatorial_position(state::DialogueState& state) {
    state::EquatorialPosition& position = state.position;
    console::set_colour(red);
    console::say("     input r.a. in hours mins secs\r\n");
    console::set_colour(light_grey);
    console::say("     -------------------------------\r\n");
    console::ask("input r.a. in hours mins secs", "     %f", position.ra_hours);
    console::ask("input r.a. in hours mins secs", "     %f", position.ra_minutes);
    console::ask("input r.a. in hours mins secs", "     %f", position.ra_seconds);
    console::set_colour(red);
    console::say("     input decl.in deg min sec\r\n");
    console::set_colour(light_grey);
    console::say("     ---------------------------\r\n");
    console::ask("input decl.in deg min sec", "     %f", position.dec_degrees);
    console::ask("input decl.in deg min sec", "     %f", position.dec_minutes);
    console::ask("input decl.in deg min sec", "     %f", position.dec_seconds);
    // The colour stays light grey: the latitude prompt sets its own.
}

void equatorial_to_decimal(state::DialogueState& state) {
    const state::EquatorialPosition& position = state.position;
    // Each part keeps its own sign, and every operation is stored before the next one reads it,
    // so 0 0 36 gives the float just above 0.01.
    state.ra_decimal_hours = store(Extended(position.ra_seconds) / sixty);
    state.ra_decimal_hours = store(Extended(state.ra_decimal_hours) + position.ra_minutes);
    state.ra_decimal_hours = store(Extended(state.ra_decimal_hours) / sixty);
    state.ra_decimal_hours = store(Extended(state.ra_decimal_hours) + position.ra_hours);
    state.dec_decimal_degrees = store(Extended(position.dec_seconds) / sixty);
    state.dec_decimal_degrees = store(Extended(state.dec_decimal_degrees) + position.dec_minutes);
    state.dec_decimal_degrees = store(Extended(state.dec_decimal_degrees) / sixty);
    state.dec_decimal_degrees = store(Extended(state.dec_decimal_degrees) + position.dec_degrees);
}

}  // namespace varnosk::horizon

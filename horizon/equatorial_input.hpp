// The equatorial position: typed input and its decimal form.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::horizon {

/// Asks for the right ascension and the declination as two typed triples.
///
/// Reads:  no field but its answers.
/// Asks:   position: ra_hours (hours), ra_minutes, ra_seconds (of time), dec_degrees
///         (degrees), dec_minutes, dec_seconds (of arc); each part is taken with its own sign
///         and range, and an answer that cannot be read keeps the part's last value.
/// Prints: each triple's question in red and its dash line in light grey; the colour stays
///         light grey.
void enter_equatorial_position(state::DialogueState& state);

/// Turns the two triples into ra_decimal_hours and dec_decimal_degrees.
///
/// Reads:  position, typed or handed over by the planet path.
/// Writes: ra_decimal_hours (hours), dec_decimal_degrees (degrees): ((seconds / 60) +
///         minutes) / 60 + whole units, each operation stored.
void equatorial_to_decimal(state::DialogueState& state);

/// Hands the decimal position of a typed pass to a device that keeps values, which the
/// transcript does not print: "%f" of ra_decimal_hours and dec_decimal_degrees.
void keep_decimal_position(const state::DialogueState& state);

}  // namespace varnosk::horizon

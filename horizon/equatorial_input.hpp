// The equatorial position: typed input and its decimal form.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::horizon {

/// Asks for the right ascension and the declination as two typed triples.
void enter_equatorial_position(state::DialogueState& state);

/// Turns the two triples into ra_decimal_hours and dec_decimal_degrees.
void equatorial_to_decimal(state::DialogueState& state);

}  // namespace varnosk::horizon

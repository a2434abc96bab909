// The planet menu.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "state/dialogue_state.hpp"

namespace varnosk::planets {

/// The planet question: its line comes first, above the menu, and names it.
extern const console::Question planet_question;

/// The key under which earlier releases filed the planet's answers: the menu's last line.
inline constexpr std::string_view planet_question_former_key = "(5)= saturn";

/// Shows the planet menu, reads the answer and loads a valid planet's elements.
///
/// Reads:  no field but its answer.
/// Asks:   planet_choice (a PlanetId; the low 16 bits of the number typed).
/// Writes: planet_elements, the table's row for 1 to 5; any other number leaves them as
///         they were.
/// Prints: the menu, in the current colour.
void choose_planet(state::DialogueState& state);

}  // namespace varnosk::planets

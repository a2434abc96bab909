// The planet menu.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::planets {

/// Shows the planet menu, reads the answer and loads a valid planet's elements.
void choose_planet(state::DialogueState& state);

}  // namespace varnosk::planets

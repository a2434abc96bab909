// Heliocentric positions of the chosen planet and the Earth.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::planets {

/// The planet's and the Earth's positions around the Sun for the day count of the pass.
void compute_heliocentric_positions(state::DialogueState& state);

}  // namespace varnosk::planets

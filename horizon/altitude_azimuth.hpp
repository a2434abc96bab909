// Altitude and azimuth for the observer's latitude.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::horizon {

/// Asks the latitude and prints the altitude and azimuth of the position.
void horizon_from_equatorial(state::DialogueState& state);

}  // namespace varnosk::horizon

// The sidereal-time stage: Greenwich and local sidereal time.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::timescales {

/// Prints the Greenwich sidereal time, asks the longitude and prints the local sidereal time.
void sidereal_time_stage(state::DialogueState& state);

}  // namespace varnosk::timescales

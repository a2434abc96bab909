// The sidereal-time stage: Greenwich and local sidereal time.
#pragma once

#include "app/dialogue_state.hpp"

namespace varnosk::timescales {

/// Prints the Greenwich sidereal time, asks the longitude and prints the local sidereal time.
void sidereal_time_stage(app::DialogueState& state);

}  // namespace varnosk::timescales

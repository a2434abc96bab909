// The Julian-day stage: the typed date to the Julian day and the days since the 1990 epoch.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::timescales {

/// Asks the date and prints the Julian day and the days since the 1990 epoch.
void julian_day_stage(state::DialogueState& state);

}  // namespace varnosk::timescales

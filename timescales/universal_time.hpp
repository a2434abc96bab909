// The universal-time stage: clock time and zone to universal time.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::timescales {

/// Asks the clock time and zone, forms universal time, wraps it into the day once, prints it.
void universal_time_stage(state::DialogueState& state);

}  // namespace varnosk::timescales

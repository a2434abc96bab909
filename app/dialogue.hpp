// The dialogue loop: start-up, the passes of stages, the do-again question, the end.
#pragma once

#include "state/dialogue_state.hpp"

namespace varnosk::app {

using state::DialogueState;

enum class Path { planet, typed };

/// The mode menu: 2 takes the typed path, every other value the planet path.
Path choose_mode(DialogueState& state);

/// The do-again question in light grey; true when the answer 1 was read.
///
/// An answer that cannot be read, or the end of input, ends the run on every pass.
bool ask_again(DialogueState& state);

/// The stages of one pass in their fixed order. An arithmetic fault abandons the rest of the
/// pass after its report on standard error.
void run_pass(DialogueState& state);

/// The whole run on the active console: banner, passes, cleared screen. Returns the exit status.
int run_dialogue(DialogueState& state);

}  // namespace varnosk::app

// Placeholder until the stage is built.
#include "horizon/equatorial_input.hpp"

namespace varnosk::horizon {

void enter_equatorial_position(app::DialogueState& /*state*/) {}
void equatorial_to_decimal(app::DialogueState& /*state*/) {}

}  // namespace varnosk::horizon

// Placeholder until the stage is built.
#include "planets/heliocentric.hpp"

namespace varnosk::planets {

void compute_heliocentric_positions(app::DialogueState& /*state*/) {}

}  // namespace varnosk::planets

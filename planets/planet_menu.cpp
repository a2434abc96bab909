// Placeholder until the stage is built.
#include "planets/planet_menu.hpp"

namespace varnosk::planets {

void choose_planet(app::DialogueState& /*state*/) {}

}  // namespace varnosk::planets

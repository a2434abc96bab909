// Placeholder until the stage is built.
#include "planets/planet_ra_dec.hpp"

namespace varnosk::planets {

void compute_planet_ra_dec(app::DialogueState& /*state*/) {}

}  // namespace varnosk::planets

// Placeholder until the stage is built.
#include "horizon/altitude_azimuth.hpp"

namespace varnosk::horizon {

void horizon_from_equatorial(app::DialogueState& /*state*/) {}

}  // namespace varnosk::horizon

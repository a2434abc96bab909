// Placeholder until the stage is built.
#include "timescales/sidereal_time.hpp"

namespace varnosk::timescales {

void sidereal_time_stage(app::DialogueState& /*state*/) {}

}  // namespace varnosk::timescales

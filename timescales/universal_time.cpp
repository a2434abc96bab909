// Placeholder until the stage is built.
#include "timescales/universal_time.hpp"

namespace varnosk::timescales {

void universal_time_stage(app::DialogueState& /*state*/) {}

}  // namespace varnosk::timescales

// Placeholder until the stage is built.
#include "timescales/julian_day.hpp"

namespace varnosk::timescales {

void julian_day_stage(app::DialogueState& /*state*/) {}

}  // namespace varnosk::timescales

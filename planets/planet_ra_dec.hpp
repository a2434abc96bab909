// The planet's geocentric right ascension and declination.
#pragma once

#include "app/dialogue_state.hpp"

namespace varnosk::planets {

/// Prints the planet's right ascension and declination and hands them over as the position.
void compute_planet_ra_dec(app::DialogueState& state);

}  // namespace varnosk::planets

// The planet menu.
#include "planets/planet_menu.hpp"

#include "console/console.hpp"
#include "planets/orbital_elements.hpp"

namespace varnosk::planets {

void choose_planet(state::DialogueState& state) {
    console::say("     choose a planet\r\n");
    console::say("     (1)= mercury\r\n");
    console::say("     (2)= venus\r\n");
    console::say("     (3)= mars\r\n");
    console::say("     (4)= jupiter\r\n");
    console::say("     (5)= saturn\r\n");
    console::ask("choose a planet", "     %d", state.planet_choice);
    // Any other number is taken silently and keeps the elements of the last valid planet.
    if (state.planet_choice >= first_planet && state.planet_choice <= last_planet) {
        state.planet_elements = elements_of(state.planet_choice);
    }
}

}  // namespace varnosk::planets

// The planet menu.
#include "planets/planet_menu.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.hpp"
#include "planets/orbital_elements.hpp"
#include "state/record_fields.hpp"

namespace varnosk::planets {

using state::Field;

const console::Question planet_question{"     choose a planet\r\n", Field::planet_choice};

namespace {

// One line of the menu, "     (N)= name\r\n", made once from the table of names.
struct MenuLine {
    std::array<char, 32> chars{};
    std::size_t size = 0;
    [[nodiscard]] std::string_view view() const { return {chars.data(), size}; }
};

constexpr std::array<MenuLine, planet_names.size()> menu_lines = [] {
    std::array<MenuLine, planet_names.size()> lines{};
    for (std::size_t index = 0; index < planet_names.size(); ++index) {
        MenuLine& line = lines[index];
        const auto append = [&line](std::string_view text) {
            for (const char c : text) {
                line.chars[line.size++] = c;
            }
        };
        append("     (");
        line.chars[line.size++] = static_cast<char>('0' + first_planet + index);
        append(")= ");
        append(planet_names[index]);
        append("\r\n");
    }
    return lines;
}();

}  // namespace

void choose_planet(state::DialogueState& state) {
    console::say(planet_question);
    for (const MenuLine& line : menu_lines) {
        console::say(line.view());
    }
    console::ask(planet_question, state.planet_choice);
    // Any other number is taken silently and keeps the elements of the last valid planet.
    if (state.planet_choice >= first_planet && state.planet_choice <= last_planet) {
        state.planet_elements = elements_of(state.planet_choice);
        console::keep(name_of(state.planet_choice), Field::planet);
    }
}

}  // namespace varnosk::planets

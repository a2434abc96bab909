// The choice of the console device and of the line editor.
#include "app/device_choice.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "editing/answer_history.hpp"
#include "planets/planet_menu.hpp"
#include "platform/platform.hpp"

namespace varnosk::app {

// Picks how a real run shows its text and reads its answers. Whether the output descriptor is a
// terminal decides the kind of device, and the environment only narrows the escapes of a terminal
// one. ProcessConsole then puts the announcing device around that choice and opens a line editor
// only when both ends are terminals.
console::Escapes escapes_for(const char* no_color, const char* term) {
    if (term == nullptr || std::string_view(term) == "dumb") {
        return console::Escapes::none;
    }
    if (no_color != nullptr && *no_color != '\0') {
        return console::Escapes::clear_only;
    }
    return console::Escapes::all;
}

std::unique_ptr<console::Device> device_for(int output_descriptor, int error_descriptor) {
    if (platform::is_terminal(output_descriptor)) {
        return std::make_unique<console::TerminalDevice>(
            output_descriptor, error_descriptor,
            escapes_for(std::getenv("NO_COLOR"), platform::terminal_kind(output_descriptor)));
    }
    return std::make_unique<console::PlainDevice>(output_descriptor, error_descriptor);
}

// The members are built in the order the class declares them, so device_ and listener_ exist
// before announcing_ takes references to them.
ProcessConsole::ProcessConsole()
    : device_(device_for(platform::standard_output, platform::standard_error)),
      listener_(page_listener()),
      announcing_(*device_, *listener_),
      descriptor_input_(platform::standard_input) {
    if (platform::is_terminal(platform::standard_output) &&
        platform::is_terminal(platform::standard_input)) {
        std::optional<editing::HistoryLocation> history =
            editing::history_location_from_environment();
        if (history) {
            history->former_keys = {
                {std::string(planets::planet_question_former_key),
                 std::string(planets::planet_question.key)}
            };
        }
        // A null editor is allowed: input() then hands out descriptor_input_.
        editor_ = editing::LineEditor::open(platform::standard_input, history);
    }
}

}  // namespace varnosk::app

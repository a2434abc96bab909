// The entry: picks the console device and runs the dialogue.
#include <unistd.h>

#include <memory>

#include "app/dialogue.hpp"
#include "console/line_editor.hpp"
#include "console/plain_device.hpp"
#include "console/terminal_device.hpp"

int main() {
    using namespace varnosk;
    std::unique_ptr<console::Device> device;
    if (::isatty(STDOUT_FILENO) == 1) {
        device = std::make_unique<console::TerminalDevice>();
    } else {
        device = std::make_unique<console::PlainDevice>();
    }
    console::DescriptorInput input(STDIN_FILENO);
    // A person at the terminal gets line editing and the earlier answers (libedit, if present).
    std::unique_ptr<console::LineEditor> editor;
    if (::isatty(STDOUT_FILENO) == 1 && ::isatty(STDIN_FILENO) == 1) {
        editor = console::LineEditor::open(*device, STDIN_FILENO,
                                           console::history_location_from_environment());
    }
    console::Console console(editor ? editor->device() : *device,
                             editor ? *editor : static_cast<console::InputSource&>(input));
    const console::ActiveConsole active(console);
    static state::DialogueState state;
    return app::run_dialogue(state);
}

// The entry: picks the console device and runs the dialogue.
#include <unistd.h>

#include <memory>

#include "app/dialogue.hpp"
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
    console::Console console(*device, input);
    const console::ActiveConsole active(console);
    static state::DialogueState state;
    return app::run_dialogue(state);
}

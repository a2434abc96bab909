// The entry: the command line, then the dialogue on the console of standard output.
#include <unistd.h>

#include "app/exit_status.hpp"
#include "app/options.hpp"
#include "console/device_choice.hpp"
#include "console/plain_device.hpp"

int main(int argc, char** argv) {
    using namespace varnosk;
    if (const app::Request request = app::read_arguments(argc, argv);
        request.kind != app::Request::Kind::dialogue) {
        return app::answer(request);
    }
    const auto device = console::device_for(STDOUT_FILENO, STDERR_FILENO);
    console::DescriptorInput input(STDIN_FILENO);
    console::Console console(*device, input);
    const console::ActiveConsole active(console);
    static state::DialogueState state;
    return app::run_to_exit_status(state, input);
}

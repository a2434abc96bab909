// The entry: the command line, then the dialogue on the console of standard output.
#include <unistd.h>

#include <memory>

#include "app/exit_status.hpp"
#include "app/options.hpp"
#include "app/records.hpp"
#include "console/device_choice.hpp"
#include "console/line_editor.hpp"
#include "console/plain_device.hpp"

int main(int argc, char** argv) {
    using namespace varnosk;
    const app::Request request = app::read_arguments(argc, argv);
    if (request.kind == app::Request::Kind::csv || request.kind == app::Request::Kind::json) {
        return app::run_records(request.kind == app::Request::Kind::csv ? app::RecordFormat::csv
                                                                        : app::RecordFormat::json);
    }
    if (request.kind != app::Request::Kind::dialogue) {
        return app::answer(request);
    }
    const auto device = console::device_for(STDOUT_FILENO, STDERR_FILENO);
    console::DescriptorInput input(STDIN_FILENO);
    // A person at the terminal gets line editing and the earlier answers (libedit, if present).
    std::unique_ptr<console::LineEditor> editor;
    if (::isatty(STDOUT_FILENO) == 1 && ::isatty(STDIN_FILENO) == 1) {
        editor = console::LineEditor::open(*device, STDIN_FILENO,
                                           console::history_location_from_environment());
    }
    console::InputSource& source = editor ? *editor : static_cast<console::InputSource&>(input);
    console::Console console(editor ? editor->device() : *device, source);
    const console::ActiveConsole active(console);
    static state::DialogueState state;
    return app::run_to_exit_status(state, source);
}

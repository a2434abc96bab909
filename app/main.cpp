// The entry: the command line, then the dialogue on the console of standard output.
#include <string_view>
#include <vector>

#include "app/device_choice.hpp"
#include "app/exit_status.hpp"
#include "app/options.hpp"
#include "app/records.hpp"
#include "app/tonight_command.hpp"
#include "numeric/extended.hpp"

// Sends a run down one of four ways by what read_arguments found: the night, the records, a fixed
// answer, or the dialogue. Each way returns its own exit status.
int main(int argc, char** argv) {
    using namespace varnosk;
    numeric::prepare_computing_thread();
    const app::Request request = app::read_arguments(argc, argv);
    if (request.kind == app::Request::Kind::tonight) {
        // The range is valid even with no more arguments: this kind means that argv[1] was
        // --tonight, so argc is at least 2.
        return app::run_tonight(std::vector<std::string_view>(argv + 2, argv + argc));
    }
    if (request.kind == app::Request::Kind::csv || request.kind == app::Request::Kind::json) {
        return app::run_records(request.kind == app::Request::Kind::csv ? app::RecordFormat::csv
                                                                        : app::RecordFormat::json);
    }
    if (request.kind != app::Request::Kind::dialogue) {
        return app::answer(request);
    }
    // Declared before the console that refers to its device and input, and so destroyed after it.
    app::ProcessConsole process;
    console::Console console(process.device(), process.input());
    const console::ActiveConsole active(console);
    static state::DialogueState state;
    return app::run_to_exit_status(state, process.input());
}

// The exit status of a run.
#include "app/exit_status.hpp"

#include <cstring>

#include "app/dialogue.hpp"
#include "platform/platform.hpp"

namespace varnosk::app {

namespace {

// Straight to the descriptor: the console's own devices may be the ones that failed. Nothing is
// left to tell when this write fails too.
void report(const std::string& line) {
    static_cast<void>(platform::write_all(platform::standard_error, line));
}

}  // namespace

std::string write_failure_text(console::Stream stream, int error_number) {
    std::string text = "varnosk: cannot write to ";
    text += stream == console::Stream::standard_output ? "standard output" : "standard error";
    text += ": ";
    text += std::strerror(error_number);
    text += '\n';
    return text;
}

std::string read_failure_text(int error_number) {
    std::string text = "varnosk: cannot read standard input: ";
    text += std::strerror(error_number);
    text += '\n';
    return text;
}

int run_to_exit_status(state::DialogueState& state, const console::InputSource& input,
                       int (*run)(state::DialogueState&)) {
    int status = exit_success;
    try {
        status = run != nullptr ? run(state) : run_dialogue(state);
    } catch (const console::WriteFailure& failure) {
        if (failure.stream() == console::Stream::standard_output) {
            report(write_failure_text(failure.stream(), failure.error_number()));
        }
        return exit_stream_failure;
    }
    if (const int error = input.read_error(); error != 0) {
        report(read_failure_text(error));
        return exit_stream_failure;
    }
    return status;
}

}  // namespace varnosk::app

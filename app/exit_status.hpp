// The exit status of a run: the end of the dialogue, a read or a write that failed, or a library
// that a value needed and that could not be loaded.
#pragma once

#include <string>

#include "console/console.hpp"
#include "console/input_buffer.hpp"
#include "state/dialogue_state.hpp"

namespace varnosk::app {

constexpr int exit_success = 0;
constexpr int exit_stream_failure = 1;
constexpr int exit_wrong_argument = 2;

/// "varnosk: cannot write to standard output: No space left on device", with its line end.
std::string write_failure_text(console::Stream stream, int error_number);
/// "varnosk: cannot read standard input: Is a directory", with its line end.
std::string read_failure_text(int error_number);

/// Runs the dialogue on the active console, whose standard input is input.
///
/// Returns 0 when every read and write worked. A write that fails ends the run at once; a read
/// that fails other than at the end of input lets the dialogue go on as at the end of input.
/// Either way one line on standard error names the error (a failed standard error only ends
/// the run) and the status is 1. A value that needs a library that cannot be loaded ends the run
/// too: what was printed goes out, one line on standard error names the library, the status is 1.
/// The run is run_dialogue, or another with its contract (the tests').
int run_to_exit_status(state::DialogueState& state, const console::InputSource& input,
                       int (*run)(state::DialogueState&) = nullptr);

}  // namespace varnosk::app

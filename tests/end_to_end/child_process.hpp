// Running the program as a child process: through pipes, or on a pseudo-terminal.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varnosk::end_to_end {

using Milliseconds = std::chrono::milliseconds;

/// The program under test: VARNOSK_TEST_PROGRAM from the environment, else the built one.
std::string program_path();

/// How a child ended, from its wait status.
struct Ending {
    int wait_status = 0;

    [[nodiscard]] bool exited_with(int code) const;
    [[nodiscard]] bool killed_by(int signal_number) const;
    /// "exit status 0", "killed by signal 2 (Interrupt)".
    [[nodiscard]] std::string describe() const;
};

/// What a run through pipes left behind.
struct PipeRun {
    std::string standard_output;
    std::string standard_error;
    Ending ending;
    bool timed_out = false;   ///< the run was killed at the deadline
    bool overflowed = false;  ///< the run was killed when its output passed output_limit
};

/// More output than any dialogue of the tests can write: a run that passes it repeats itself.
inline constexpr std::size_t output_limit = std::size_t{64} << 20;

/// Runs the program with the input on a pipe to its standard input (closed after the input),
/// standard output and standard error on pipes; kills it when it outlasts the timeout.
PipeRun run_with_pipes(std::string_view input, Milliseconds timeout);

/// The program on the slave side of a pseudo-terminal in its default (cooked) settings.
///
/// The destructor kills a child that still runs and reaps it, so no test leaves one behind.
class PtyProcess {
  public:
    PtyProcess(const std::string& program, int rows, int columns);
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }

    /// Types bytes at the terminal, as the keyboard would.
    void type(std::string_view bytes);
    /// The terminal's break character (VINTR), ^C by default.
    [[nodiscard]] char interrupt_character() const;
    /// The terminal's settings now, as the program left them.
    [[nodiscard]] termios terminal_settings() const;

    /// Appends what the program wrote within the timeout to out. False once the slave side is
    /// closed and everything has been read.
    bool read_some(Milliseconds timeout, std::string& out);

    /// Waits for the child to end; nothing when it still runs at the timeout.
    std::optional<Ending> wait(Milliseconds timeout);

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

}  // namespace varnosk::end_to_end

// Running the program as a child process: through pipes, or on a pseudo-terminal.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

/// A variable of the child's environment: set to the value, or unset when there is none.
struct Variable {
    std::string name;
    std::optional<std::string> value;
};
using Environment = std::vector<Variable>;

/// Where one standard descriptor of the child goes.
struct Redirect {
    enum class Kind {
        pipe,         ///< a pipe to or from the test
        file,         ///< the path, opened for reading (input) or writing (output, error)
        closed,       ///< no descriptor at all
        broken_pipe,  ///< a pipe whose reading end is closed before the child starts
    };
    Kind kind = Kind::pipe;
    std::string path;

    static Redirect to_file(std::string path) { return {Kind::file, std::move(path)}; }
    static Redirect closed() { return {Kind::closed, {}}; }
    static Redirect broken_pipe() { return {Kind::broken_pipe, {}}; }
};

/// How the child is started: its arguments after the program's name, the changes to the
/// environment it inherits, and its three standard descriptors.
struct Launch {
    std::vector<std::string> arguments;
    Environment environment;
    Redirect input;
    Redirect output;
    Redirect error;
};

/// Runs the program as the launch says, with the input written to its standard input when
/// that is a pipe (closed after the input); what arrives on the pipes of standard output and
/// standard error is kept. Kills the child when it outlasts the timeout.
PipeRun run_child(const Launch& launch, std::string_view input, Milliseconds timeout);

/// run_child with every descriptor on a pipe, no arguments and the environment inherited.
PipeRun run_with_pipes(std::string_view input, Milliseconds timeout);

/// The program on the slave side of a pseudo-terminal in its default (cooked) settings.
///
/// The child runs with TERM=xterm and without NO_COLOR, whatever the test's own environment,
/// then with the changes given; its standard input is the terminal too, or the file named. The
/// destructor kills a child that still runs and reaps it, so no test leaves one behind.
class PtyProcess {
  public:
    PtyProcess(const std::string& program, int rows, int columns,
               const Environment& environment = {},
               const std::optional<std::string>& input_file = std::nullopt);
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
    /// Gives the terminal a new size, which signals the program (SIGWINCH).
    void resize(int rows, int columns);
    /// Turns the terminal's suspend character off, so that Ctrl-Z reaches the program.
    void disable_suspend_character();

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

// Child processes for the end-to-end tests.
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace varnosk::end_to_end {

namespace {

using Clock = std::chrono::steady_clock;

// A time already past gives 0, never a negative number, which poll would take as no time limit.
// Fractions are cut off, so with 0.4 ms left the callers already see 0 and stop.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// In the child: the signals as a shell would hand them to a program started in the foreground,
// the environment changed as asked.
[[noreturn]] void exec_program(const std::string& program,
                               const std::vector<std::string>& arguments = {},
                               const Environment& environment = {}) {
    // Ignored signals and the blocked mask both survive execv, so without these resets the program
    // would inherit the SIGPIPE that run_child ignores in the parent.
    for (const int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) {
        ::signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Entries apply in order, so the last one for a name wins; an entry without a value removes
    // the variable.
    for (const Variable& variable : environment) {
        if (variable.value) {
            ::setenv(variable.name.c_str(), variable.value->c_str(), 1);
        } else {
            ::unsetenv(variable.name.c_str());
        }
    }
    // A cross build's emulator comes first, its words between "|": then the program.
    std::vector<std::string> words;
    const std::string_view emulator = VARNOSK_PROGRAM_EMULATOR;
    // "a|b" gives the words a and b: the first pass ends at 1 and the next begins at 2, where find
    // returns npos and min turns it into the size, 3. An empty emulator adds no word, and the
    // program itself becomes argv[0].
    for (std::size_t begin = 0; begin < emulator.size();) {
        const std::size_t end = std::min(emulator.find('|', begin), emulator.size());
        words.emplace_back(emulator.substr(begin, end - begin));
        begin = end + 1;
    }
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers are taken only once words is complete, because growing that vector could move
    // the strings they point into.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// In the child: puts a standard descriptor where the launch says; for a pipe, the end given.
void redirect_in_child(const Redirect& redirect, int target, int pipe_end, int open_flags) {
    // The pipes are opened close-on-exec, and the copy that dup2 makes does not carry that flag.
    // So the program keeps its standard descriptors while the original ends vanish at execv.
    switch (redirect.kind) {
        case Redirect::Kind::pipe:
        case Redirect::Kind::broken_pipe:
            ::dup2(pipe_end, target);
            return;
        case Redirect::Kind::file: {
            const int opened = ::open(redirect.path.c_str(), open_flags | O_CLOEXEC, 0644);
            if (opened < 0) {
                ::_exit(126);
            }
            ::dup2(opened, target);
            return;
        }
        case Redirect::Kind::closed:
            ::close(target);
            return;
    }
}

// The message reads errno, so nothing that could change it may come between the system call and
// this check.
void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
}

// Reads what is there on a descriptor; false at its end.
bool drain(int descriptor, std::string& out) {
    // One read takes at most 4096 bytes and the callers poll again for the rest. An interrupted or
    // empty read counts as still open; a read of 0 bytes or any other error counts as the end.
    std::array<char, 4096> buffer{};
    const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
    if (got > 0) {
        out.append(buffer.data(), static_cast<std::size_t>(got));
        return true;
    }
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

std::string program_path() {
    if (const char* chosen = std::getenv("VARNOSK_TEST_PROGRAM"); chosen != nullptr) {
        return chosen;
    }
    return VARNOSK_PROGRAM_PATH;
}

// The exit code means something only for a process that exited, hence the order of the two tests.
bool Ending::exited_with(int code) const {
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
}

bool Ending::killed_by(int signal_number) const {
    return WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal_number;
}

std::string Ending::describe() const {
    if (WIFEXITED(wait_status)) {
        return "exit status " + std::to_string(WEXITSTATUS(wait_status));
    }
    if (WIFSIGNALED(wait_status)) {
        const int signal_number = WTERMSIG(wait_status);
        return "killed by signal " + std::to_string(signal_number) + " (" +
               ::strsignal(signal_number) + ")";
    }
    return "wait status " + std::to_string(wait_status);
}

PipeRun run_with_pipes(std::string_view input, Milliseconds timeout) {
    return run_child(Launch{}, input, timeout);
}

PipeRun run_child(const Launch& launch, std::string_view input, Milliseconds timeout) {
    // A child that ends before it has read all of its input must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    const std::string program = program_path();
    // A descriptor of -1 means there is none: poll skips it and the closing loops pass over it.
    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    const auto make_pipe = [](const Redirect& redirect, std::array<int, 2>& ends) {
        if (redirect.kind == Redirect::Kind::pipe || redirect.kind == Redirect::Kind::broken_pipe) {
            check(::pipe2(ends.data(), O_CLOEXEC) == 0, "pipe2");
        }
        // With the read end gone before the fork, a child writing to this output has no reader and
        // meets SIGPIPE or EPIPE at once.
        if (redirect.kind == Redirect::Kind::broken_pipe) {
            ::close(ends[0]);
            ends[0] = -1;
        }
    };
    make_pipe(launch.input, in);
    make_pipe(launch.output, out);
    make_pipe(launch.error, err);
    const pid_t pid = ::fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        redirect_in_child(launch.input, STDIN_FILENO, in[0], O_RDONLY);
        redirect_in_child(launch.output, STDOUT_FILENO, out[1], O_WRONLY | O_CREAT | O_TRUNC);
        redirect_in_child(launch.error, STDERR_FILENO, err[1], O_WRONLY | O_CREAT | O_TRUNC);
        exec_program(program, launch.arguments, launch.environment);
    }
    // The parent must let go of the child's ends. If it kept out[1] or err[1] open, drain would
    // never see the end of that stream.
    for (const int end : {in[0], out[1], err[1]}) {
        if (end >= 0) {
            ::close(end);
        }
    }
    // A blocking write of input larger than the pipe holds could wait on a child that is itself
    // waiting for its output to be read.
    if (in[1] >= 0) {
        ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    }

    PipeRun run;
    const Clock::time_point deadline = Clock::now() + timeout;
    std::size_t written = 0;
    int to_child = in[1];
    // Closing at once gives the child its end of input; the loop below closes the pipe only after
    // a write.
    if (to_child >= 0 && input.empty()) {
        ::close(to_child);
        to_child = -1;
    }
    bool out_open = out[0] >= 0;
    bool err_open = err[0] >= 0;
    while (out_open || err_open || to_child >= 0) {
        std::array<pollfd, 3> watched = {
            pollfd{out_open ? out[0] : -1,  POLLIN, 0},
            pollfd{err_open ? err[0] : -1,  POLLIN, 0},
            pollfd{              to_child, POLLOUT, 0}
        };
        const int left = remaining_ms(deadline);
        if (left == 0) {
            run.timed_out = true;
            break;
        }
        if (::poll(watched.data(), watched.size(), left) < 0 && errno != EINTR) {
            break;
        }
        // Any event leads to a read, not just POLLIN: a hang-up may come alone, and only the read
        // tells that the stream has ended.
        if (watched[0].revents != 0) {
            out_open = drain(out[0], run.standard_output);
        }
        if (watched[1].revents != 0) {
            err_open = drain(err[0], run.standard_error);
        }
        // The limit covers both streams together and is tested after appending, so the text kept
        // may pass it by up to two reads.
        if (run.standard_output.size() + run.standard_error.size() > output_limit) {
            run.overflowed = true;
            break;
        }
        if (to_child >= 0 && watched[2].revents != 0) {
            const ssize_t sent = ::write(to_child, input.data() + written, input.size() - written);
            if (sent > 0) {
                written += static_cast<std::size_t>(sent);
            }
            // Input closes once all is sent, or when the write fails for good, as with EPIPE from
            // a child that stopped reading. The unsent rest is dropped and the run goes on
            // collecting output.
            if (written == input.size() || (sent < 0 && errno != EAGAIN && errno != EINTR)) {
                ::close(to_child);
                to_child = -1;
            }
        }
    }
    for (const int end : {to_child, out[0], err[0]}) {
        if (end >= 0) {
            ::close(end);
        }
    }
    // The kill comes before the wait, which has no deadline of its own.
    if (run.timed_out || run.overflowed) {
        ::kill(pid, SIGKILL);
    }
    while (::waitpid(pid, &run.ending.wait_status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

PtyProcess::PtyProcess(const std::string& program, int rows, int columns,
                       const Environment& environment,
                       const std::optional<std::string>& input_file) {
    Environment settled = {
        {    "TERM", "xterm"},
        {"NO_COLOR",      {}}
    };
    // The caller's entries follow the defaults, so a TERM given by a test replaces xterm.
    settled.insert(settled.end(), environment.begin(), environment.end());
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    check(pid_ >= 0, "forkpty");
    if (pid_ == 0) {
        // Only standard input is replaced; output and errors still go to the terminal that forkpty
        // attached.
        if (input_file) {
            redirect_in_child(Redirect::to_file(*input_file), STDIN_FILENO, -1, O_RDONLY);
        }
        exec_program(program, {}, settled);
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyProcess::~PtyProcess() {
    // Once reaped, the process number may belong to another process, so it must not be signalled
    // or waited for again.
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(master_);
}

void PtyProcess::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::write(master_, bytes.data(), bytes.size());
        if (sent < 0) {
            check(errno == EINTR, "write to the terminal");
            continue;
        }
        // A write may take only part of the bytes; the loop goes on with what remains.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

char PtyProcess::interrupt_character() const {
    return static_cast<char>(terminal_settings().c_cc[VINTR]);
}

termios PtyProcess::terminal_settings() const {
    termios settings{};
    check(::tcgetattr(master_, &settings) == 0, "tcgetattr");
    return settings;
}

// The kernel tells the terminal's foreground processes of a changed size with SIGWINCH.
void PtyProcess::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    check(::ioctl(master_, TIOCSWINSZ, &size) == 0, "TIOCSWINSZ");
}

void PtyProcess::disable_suspend_character() {
    termios settings = terminal_settings();
    // With no suspend character set, the terminal passes that key on as input instead of stopping
    // the program.
    settings.c_cc[VSUSP] = _POSIX_VDISABLE;
    check(::tcsetattr(master_, TCSANOW, &settings) == 0, "tcsetattr");
}

// The result says whether the terminal is still open, not whether anything arrived; for that,
// compare out before and after.
bool PtyProcess::read_some(Milliseconds timeout, std::string& out) {
    pollfd watched{master_, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return true;  // nothing within the timeout (or an interruption): still open
    }
    // Linux reports the closed slave side with POLLHUP and a read that fails with EIO, once
    // everything written before has been read.
    return drain(master_, out);
}

std::optional<Ending> PtyProcess::wait(Milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (true) {
        int status = 0;
        // The child is looked at before the deadline, so even a timeout of 0 finds one that has
        // already ended. When time runs out the child is left running.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            return Ending{status};
        }
        if (remaining_ms(deadline) == 0) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(Milliseconds(5));
    }
}

}  // namespace varnosk::end_to_end

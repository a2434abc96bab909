// The platform layer on POSIX systems: Linux, the BSDs and macOS.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/local_clock.hpp"
#include "platform/platform.hpp"

namespace varnosk::platform {

std::string library_file_name(const char* name, int major_version) {
#if defined(__APPLE__)
    return "lib" + std::string(name) + "." + std::to_string(major_version) + ".dylib";
#else
    return "lib" + std::string(name) + ".so." + std::to_string(major_version);
#endif
}

void* load_library(const char* name, int major_version) {
    return ::dlopen(library_file_name(name, major_version).c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string library_error() {
    // Reading the message also clears it, so a second call with no new failure gives "no error".
    const char* const text = ::dlerror();
    return text == nullptr ? std::string("no error") : std::string(text);
}

void* library_symbol(void* library, const char* symbol) {
    return ::dlsym(library, symbol);
}

namespace {

// Retries a call that a signal interrupted.
template <typename Call>
auto retrying(Call call) {
    while (true) {
        const auto result = call();
        // errno means something only after a negative result, so the result is tested first.
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

}  // namespace

// ---- Descriptors ----

int write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            retrying([&] { return ::write(descriptor, bytes.data(), bytes.size()); });
        if (written < 0) {
            return errno;
        }
        if (written == 0) {
            return EIO;  // a descriptor that takes nothing would be retried for ever
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A return of 0 means either end of input, with error_number left untouched, or a failure, with
// errno stored in it. The caller tells them apart by setting error_number beforehand.
std::size_t read_some(int descriptor, char* buffer, std::size_t size, int& error_number) {
    const ssize_t got = retrying([&] { return ::read(descriptor, buffer, size); });
    if (got < 0) {
        error_number = errno;
        return 0;
    }
    return static_cast<std::size_t>(got);
}

bool is_terminal(int descriptor) {
    return ::isatty(descriptor) == 1;
}

const char* terminal_kind(int /*descriptor*/) {
    return std::getenv("TERM");
}

// ---- Signals that end a run ----

namespace {

// The index into this list is also the index into found and installed. run_ending_action searches
// it without a bound, so that handler may be installed only for signals listed here.
constexpr std::array<int, 4> ending_signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// One installed set: its action and, for each signal, the handler it found.
struct EndingSet {
    SignalAction action = nullptr;
    std::array<struct sigaction, ending_signals.size()> found{};
    // Nonzero only while this set's handler is in place for the signal; a signal that was skipped
    // stays 0.
    std::array<volatile std::sig_atomic_t, ending_signals.size()> installed{};
};

constinit std::array<EndingSet, 4> ending_sets{};
volatile std::sig_atomic_t ending_set_count = 0;

// Puts back the handler that a set found for one signal; async-signal-safe.
void put_back(EndingSet& set, std::size_t signal_index) {
    if (set.installed[signal_index] != 0) {
        ::sigaction(ending_signals[signal_index], &set.found[signal_index], nullptr);
        set.installed[signal_index] = 0;
    }
}

extern "C" void run_ending_action(int signal_number) {
    // Only async-signal-safe calls here. The handler was reset to the default on entry and the
    // signal is not blocked, so raising it again passes it on at once: to the handler of an
    // earlier set, which then runs its own action, or to the effect found at the start.
    std::size_t index = 0;
    while (ending_signals[index] != signal_number) {
        ++index;
    }
    // With sets 0 and 1 both on SIGINT, the first delivery runs set 1 and puts back the handler of
    // set 0. The raise enters here again, finds set 1 cleared and runs set 0, and the next raise
    // meets the effect found at the start.
    for (auto set = static_cast<std::size_t>(ending_set_count); set-- > 0;) {
        if (ending_sets[set].installed[index] != 0) {
            ending_sets[set].action();
            put_back(ending_sets[set], index);
            break;
        }
    }
    ::raise(signal_number);
}

}  // namespace

void install_ending_signal_action(SignalAction action, bool with_quit) {
    if (static_cast<std::size_t>(ending_set_count) == ending_sets.size()) {
        return;
    }
    EndingSet& set = ending_sets[static_cast<std::size_t>(ending_set_count)];
    set.action = action;
    struct sigaction ours {};
    ours.sa_handler = run_ending_action;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
        set.installed[i] = 0;
        struct sigaction found {};
        // A signal that was being ignored stays ignored, as SIGHUP is under nohup.
        if ((ending_signals[i] == SIGQUIT && !with_quit) ||
            ::sigaction(ending_signals[i], nullptr, &found) != 0 || found.sa_handler == SIG_IGN) {
            continue;
        }
        set.installed[i] = ::sigaction(ending_signals[i], &ours, &set.found[i]) == 0 ? 1 : 0;
    }
    ending_set_count = ending_set_count + 1;
}

// Takes off the newest set with this action. Sets should come off in reverse order of
// installation, because each one holds the handlers that were there before it.
void remove_ending_signal_action(SignalAction action) {
    for (auto set = static_cast<std::size_t>(ending_set_count); set-- > 0;) {
        if (ending_sets[set].action == action) {
            for (std::size_t i = 0; i < ending_signals.size(); ++i) {
                put_back(ending_sets[set], i);
            }
            if (set + 1 == static_cast<std::size_t>(ending_set_count)) {
                ending_set_count = ending_set_count - 1;
            }
            return;
        }
    }
}

// ---- The terminal's settings ----

namespace {

// The settings kept, and the terminal they are put back on while the guard is on (-1: off);
// the signal handlers read both.
struct termios kept_settings {};
int kept_descriptor = -1;
volatile std::sig_atomic_t guarded_descriptor = -1;
bool exit_hook_registered = false;

// Also called from signal handlers. The descriptor is read once, so the test and the call use the
// same value.
void put_back_kept_settings() {
    const int descriptor = guarded_descriptor;
    if (descriptor >= 0) {
        ::tcsetattr(descriptor, TCSANOW, &kept_settings);
    }
}

void put_back_at_exit() {
    put_back_kept_settings();
    guarded_descriptor = -1;
}

// The suspend key (SIGTSTP): the shell gets the terminal as it was found, and when the run is
// continued the settings in force at the stop (the editor's, or the silenced echo) come back.
struct sigaction previous_stop_action {};
bool stop_installed = false;

extern "C" void restore_and_stop(int signal_number) {
    // The interrupted code may be about to read errno, as retrying does.
    const int saved_errno = errno;
    const int descriptor = guarded_descriptor;
    struct termios during {};
    // Read before the kept settings go back, or the settings in force at the stop would be lost.
    const bool known = descriptor >= 0 && ::tcgetattr(descriptor, &during) == 0;
    put_back_kept_settings();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    ::sigaction(signal_number, &stop, &ours);
    ::raise(signal_number);  // not blocked (SA_NODEFER): the run stops here until continued
    ::sigaction(signal_number, &ours, nullptr);
    if (known) {
        ::tcsetattr(descriptor, TCSANOW, &during);
    }
    errno = saved_errno;
}

}  // namespace

bool keep_terminal_settings(int descriptor) {
    if (::tcgetattr(descriptor, &kept_settings) != 0) {
        return false;
    }
    kept_descriptor = descriptor;
    return true;
}

void guard_terminal_settings() {
    // Set before the handlers go in, so they find the guard on. If nothing was kept it stays -1
    // and putting back does nothing.
    guarded_descriptor = kept_descriptor;
    struct sigaction suspend {};
    suspend.sa_handler = restore_and_stop;
    sigemptyset(&suspend.sa_mask);
    suspend.sa_flags = static_cast<int>(SA_NODEFER | SA_RESTART);
    struct sigaction found_stop {};
    // Only the default effect is replaced: a suspend key that is ignored or already handled is
    // left alone.
    if (::sigaction(SIGTSTP, nullptr, &found_stop) == 0 && found_stop.sa_handler == SIG_DFL) {
        stop_installed = ::sigaction(SIGTSTP, &suspend, &previous_stop_action) == 0;
    }
    install_ending_signal_action(put_back_kept_settings, true);
    if (!exit_hook_registered) {
        exit_hook_registered = std::atexit(put_back_at_exit) == 0;
    }
}

bool silence_terminal_echo() {
    const int descriptor = guarded_descriptor;
    // Changing the settings from a background process group would raise SIGTTOU and stop the run.
    if (descriptor < 0 || ::tcgetpgrp(descriptor) != ::getpgrp()) {
        return false;
    }
    struct termios quiet = kept_settings;
    // ECHONL echoes a newline even with ECHO off, so both are cleared.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    return ::tcsetattr(descriptor, TCSANOW, &quiet) == 0;
}

void restore_terminal_settings() {
    // Has to come before the descriptor is cleared, since it does nothing at -1.
    put_back_kept_settings();
    guarded_descriptor = -1;
    if (stop_installed) {
        ::sigaction(SIGTSTP, &previous_stop_action, nullptr);
        stop_installed = false;
    }
    remove_ending_signal_action(put_back_kept_settings);
}

// ---- The history file ----

int open_shared_file(const std::string& path, bool create) {
    // O_APPEND sends each write to the current end, even after another run has added to the file.
    // O_NONBLOCK keeps the open from waiting on a special file, which the check below refuses.
    const int flags =
        O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
    const int descriptor = retrying([&] { return ::open(path.c_str(), flags, S_IRUSR | S_IWUSR); });
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

void close_file(int descriptor) {
    ::close(descriptor);
}

// Waits until the other holder lets go. The lock is advisory: it holds back only those who also
// ask for it.
bool lock_file(int descriptor) {
    return retrying([&] { return ::flock(descriptor, LOCK_EX); }) == 0;
}

void unlock_file(int descriptor) {
    ::flock(descriptor, LOCK_UN);
}

// After replace_file, a descriptor opened earlier still refers to the old file; comparing device
// and inode shows that. A missing path gives false.
bool is_file_at(int descriptor, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

long long file_size(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

bool read_file_start(int descriptor, std::size_t size, std::string& out) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t part = retrying([&] {
            return ::pread(descriptor, out.data() + got, size - got, static_cast<off_t>(got));
        });
        // Zero means the file is shorter than asked: 100 bytes wanted from a file of 60 reads 60,
        // then 0, and fails with out still 100 long.
        if (part <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(part);
    }
    return true;
}

bool truncate_file(int descriptor, long long size) {
    return ::ftruncate(descriptor, static_cast<off_t>(size)) == 0;
}

void make_parent_folders(const std::string& path) {
    // "/a/b/c" makes "/a" and "/a/b" but not the last part; starting at 1 skips the root. Folders
    // that exist already make mkdir fail, which is ignored.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

bool replace_file(const std::string& path, std::string_view bytes) {
    // Placed beside the target because rename cannot cross file systems.
    std::string temporary = path + ".XXXXXX";
    const int fresh = ::mkstemp(temporary.data());  // mode 0600
    if (fresh < 0) {
        return false;
    }
    // The bytes reach the disk before the rename, so the name does not come to stand for unwritten
    // contents. On failure the old file stays as it was.
    const bool written = write_all(fresh, bytes) == 0 && ::fsync(fresh) == 0;
    ::close(fresh);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// ---- The program's own files: the XDG base directories' state folder ----

std::optional<std::string> state_file_path(std::string_view name) {
    const char* const state_home = std::getenv("XDG_STATE_HOME");
    if (state_home != nullptr && state_home[0] == '/') {
        return std::string(state_home) + "/varnosk/" + std::string(name);
    }
    const char* const home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/varnosk/" + std::string(name);
    }
    return std::nullopt;
}

// ---- The question asked next: the line editor has it from the console ----

void announce_question(int /*descriptor*/, std::string_view /*question*/) {}

// ---- What a pass found: nobody draws it ----

void announce_pass(int /*descriptor*/, PassMark /*mark*/) {}

void announce_result(int /*descriptor*/, std::string_view /*field*/, std::string_view /*text*/) {}

LocalClock local_clock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    std::tm universal{};
    localtime_r(&now, &local);
    gmtime_r(&now, &universal);
    return clock_from(local, universal, static_cast<long long>(now));
}

}  // namespace varnosk::platform

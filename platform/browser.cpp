// The platform layer in a browser (WebAssembly built with emscripten), and under node for the
// transcript tests. The program's descriptors are the host's: the page's terminal, or node's
// standard streams. browser_library.js beside this file implements the host calls below; a read
// waits for the page's next line through Asyncify, which unwinds the program and resumes it later.
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/local_clock.hpp"
#include "platform/platform.hpp"

extern "C" {
// Each returns 0 or an errno.
int varnosk_host_write(int descriptor, const char* bytes, std::size_t size);
// The count of bytes read, 0 at the end of input, -1 on a failure, -2 when the break key
// (Ctrl-C) ends the run.
int varnosk_host_read(int descriptor, char* buffer, std::size_t size);
int varnosk_host_is_terminal(int descriptor);
void varnosk_host_question(int descriptor, const char* question, std::size_t size);
// begins is 1 when a pass begins, 0 when it has ended.
void varnosk_host_pass(int descriptor, int begins);
void varnosk_host_result(int descriptor, const char* field, std::size_t field_size,
                         const char* text, std::size_t text_size);
}

namespace varnosk::platform {

// ---- Signals that end a run: only the break key, which the page reports at a read ----

namespace {

constexpr int read_interrupted = -2;

std::array<SignalAction, 4> ending_actions{};
std::size_t ending_action_count = 0;

// What a terminal's break key does: the actions installed, the latest first, then the run ends
// as one killed by the signal (no handlers at exit, status 128 + the signal).
[[noreturn]] void end_by_break_key() {
    for (std::size_t index = ending_action_count; index-- > 0;) {
        ending_actions[index]();
    }
    std::_Exit(128 + SIGINT);
}

}  // namespace

void install_ending_signal_action(SignalAction action, bool /*with_quit*/) {
    if (ending_action_count < ending_actions.size()) {
        ending_actions[ending_action_count++] = action;
    }
}

void remove_ending_signal_action(SignalAction action) {
    for (std::size_t index = ending_action_count; index-- > 0;) {
        if (ending_actions[index] == action) {
            for (std::size_t later = index; later + 1 < ending_action_count; ++later) {
                ending_actions[later] = ending_actions[later + 1];
            }
            --ending_action_count;
            return;
        }
    }
}

// ---- Descriptors ----

int write_all(int descriptor, std::string_view bytes) {
    return bytes.empty() ? 0 : varnosk_host_write(descriptor, bytes.data(), bytes.size());
}

std::size_t read_some(int descriptor, char* buffer, std::size_t size, int& error_number) {
    const int got = varnosk_host_read(descriptor, buffer, size);
    if (got == read_interrupted) {
        end_by_break_key();
    }
    if (got < 0) {
        error_number = EIO;
        return 0;
    }
    return static_cast<std::size_t>(got);
}

bool is_terminal(int descriptor) {
    return varnosk_host_is_terminal(descriptor) != 0;
}

// The page sets TERM for the program it runs (an xterm), node passes on its own.
const char* terminal_kind(int /*descriptor*/) {
    return std::getenv("TERM");
}

void announce_question(int descriptor, std::string_view question) {
    varnosk_host_question(descriptor, question.data(), question.size());
}

void announce_pass(int descriptor, PassMark mark) {
    varnosk_host_pass(descriptor, mark == PassMark::begins ? 1 : 0);
}

void announce_result(int descriptor, std::string_view field, std::string_view text) {
    varnosk_host_result(descriptor, field.data(), field.size(), text.data(), text.size());
}

// ---- The terminal's settings: the page's terminal has none to keep ----

bool keep_terminal_settings(int /*descriptor*/) {
    return false;
}

void guard_terminal_settings() {}

bool silence_terminal_echo() {
    return false;
}

void restore_terminal_settings() {}

// ---- The history file: the page keeps the answers in the browser's storage instead ----

int open_shared_file(const std::string& /*path*/, bool /*create*/) {
    return -1;
}

void close_file(int /*descriptor*/) {}

bool lock_file(int /*descriptor*/) {
    return false;
}

void unlock_file(int /*descriptor*/) {}

bool is_file_at(int /*descriptor*/, const std::string& /*path*/) {
    return false;
}

long long file_size(int /*descriptor*/) {
    return -1;
}

bool read_file_start(int /*descriptor*/, std::size_t /*size*/, std::string& /*out*/) {
    return false;
}

bool truncate_file(int /*descriptor*/, long long /*size*/) {
    return false;
}

void make_parent_folders(const std::string& /*path*/) {}

bool replace_file(const std::string& /*path*/, std::string_view /*bytes*/) {
    return false;
}

// ---- The program's own files: none in a browser ----

std::optional<std::string> state_file_path(std::string_view /*name*/) {
    return std::nullopt;
}

LocalClock local_clock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    std::tm universal{};
    localtime_r(&now, &local);
    gmtime_r(&now, &universal);
    return clock_from(local, universal, static_cast<long long>(now));
}

}  // namespace varnosk::platform

// The platform layer in a browser (WebAssembly built with emscripten), and under node for the
// transcript tests. The program's descriptors are the host's: the page's terminal, or node's
// standard streams. browser_library.js beside this file implements the host calls below; a read
// waits for the page's next line through Asyncify, which unwinds the program and resumes it later.
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/local_clock.hpp"
#include "platform/page_host.hpp"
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
// Whether the host's terminal hands the program its keys (the page's; not node's streams).
int varnosk_host_has_keys();
// 1 when the reading of a line's keys begins, 0 when it ends.
void varnosk_host_key_reading(int reading);
// The count of key bytes read, 0 at the end of input, -1 on a failure, -2 for the break key,
// -3 when the terminal is about to be resized.
int varnosk_host_keys(char* buffer, std::size_t size);
int varnosk_host_columns();
// The question's kept answers, each ended by a line feed, into the buffer; the size they need.
std::size_t varnosk_host_answers(const char* question, std::size_t question_size, char* buffer,
                                 std::size_t size);
void varnosk_host_line_read(const char* text, std::size_t size);
void varnosk_host_keep(const char* question, std::size_t question_size, const char* answer,
                       std::size_t answer_size);
}

namespace varnosk::platform {

// ---- Signals that end a run: only the break key, which the page reports at a read ----

namespace {

constexpr int read_interrupted = -2;
constexpr int about_to_resize = -3;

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

void page::announce_question(std::string_view question) {
    varnosk_host_question(standard_output, question.data(), question.size());
}

void page::announce_pass(PassMark mark) {
    varnosk_host_pass(standard_output, mark == PassMark::begins ? 1 : 0);
}

void page::announce_result(std::string_view field, std::string_view text) {
    varnosk_host_result(standard_output, field.data(), field.size(), text.data(), text.size());
}

// ---- The terminal's settings: the page's terminal has none to keep ----

bool keep_terminal_settings(int /*descriptor*/) {
    return varnosk_host_has_keys() != 0;  // the page's keys are read one by one anyway
}

void guard_terminal_settings() {}

bool silence_terminal_echo() {
    return false;
}

void restore_terminal_settings() {}

// ---- Keys as they are typed: the page's terminal hands them over ----

bool begin_key_reading(int /*output_descriptor*/, std::string_view /*entering*/,
                       std::string_view /*leaving*/) {
    // xterm.js's own bracketed paste stays off: its paste arrives as typed keys, and the
    // answer field's line as a bracketed paste.
    varnosk_host_key_reading(1);
    return true;
}

void end_key_reading() {
    varnosk_host_key_reading(0);
}

KeyReading read_keys(char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    const int read = varnosk_host_keys(buffer, size);
    if (read == read_interrupted) {
        end_by_break_key();
    }
    if (read == about_to_resize) {
        return KeyReading::resize_coming;
    }
    if (read <= 0) {
        return KeyReading::ended;
    }
    got = static_cast<std::size_t>(read);
    return KeyReading::bytes;
}

int terminal_columns(int /*descriptor*/) {
    const int columns = varnosk_host_columns();
    return columns > 0 ? columns : 80;
}

std::vector<std::string> page::kept_answers(std::string_view question) {
    std::string all(256, '\0');
    std::size_t needed =
        varnosk_host_answers(question.data(), question.size(), all.data(), all.size());
    if (needed + 1 > all.size()) {
        all.assign(needed + 1, '\0');
        needed = varnosk_host_answers(question.data(), question.size(), all.data(), all.size());
    }
    all.resize(std::min(needed, all.size()));
    std::vector<std::string> answers;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        answers.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return answers;
}

void page::line_read(std::string_view text) {
    varnosk_host_line_read(text.data(), text.size());
}

void page::keep_answer(std::string_view question, std::string_view answer) {
    varnosk_host_keep(question.data(), question.size(), answer.data(), answer.size());
}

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

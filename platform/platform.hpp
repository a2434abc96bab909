// The operating system as the program sees it: the one header that a port implements, in one
// source file per system (posix.cpp, windows.cpp, browser.cpp beside it).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varnosk::platform {

// ---- Shared libraries loaded at run time (the line editor's libedit): POSIX systems only ----

/// The file that holds the shared library of that name and major version on this system
/// ("edit", 2 is libedit.so.2 on Linux, libedit.2.dylib on macOS), for load_library and for a
/// diagnostic that names what is missing.
std::string library_file_name(const char* name, int major_version);

/// Loads the shared library of that name and major version (library_file_name); null when it
/// cannot be loaded. A loaded library stays loaded until the process ends.
void* load_library(const char* name, int major_version);

/// Why the last load_library or library_symbol failed, for a diagnostic.
std::string library_error();

/// The address of a symbol of a loaded library; null when it has none.
void* library_symbol(void* library, const char* symbol);

/// Finds a function of a loaded library as a typed pointer; false when it has none.
template <class FunctionPointer>
bool find_function(void* library, const char* symbol, FunctionPointer& entry) {
    entry = reinterpret_cast<FunctionPointer>(library_symbol(library, symbol));
    return entry != nullptr;
}

// ---- Descriptors ----

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

/// Writes all of the bytes to a descriptor, going on after interruptions; 0, or the errno of
/// the write that failed. Async-signal-safe.
int write_all(int descriptor, std::string_view bytes);

/// Reads at most size bytes, going on after interruptions; 0 at the end of input, and when the
/// read failed, with error_number then set to its errno.
std::size_t read_some(int descriptor, char* buffer, std::size_t size, int& error_number);

/// Whether the descriptor is a terminal.
bool is_terminal(int descriptor);

/// The kind of the terminal on the descriptor as the TERM variable names it, "dumb" for one
/// that shows no escape sequences; null when unknown. On Windows the console's own: this turns
/// its processing of escape sequences on (put back when the run ends), "dumb" when it has none.
const char* terminal_kind(int descriptor);

// ---- The terminal's settings ----
// One set of settings is kept, for the terminal that the line editor reads from.

/// Keeps the settings that the terminal on the descriptor has now (as the shell left them);
/// false when they cannot be read.
bool keep_terminal_settings(int descriptor);

/// From now on the kept settings are put back when the run exits, when the break key,
/// termination, hang-up or the quit key ends it (before the handlers found before take the
/// signal on), and while the suspend key has it stopped: when it is continued, the settings in
/// force at the stop come back. On Windows this also sets the console's input mode for the
/// line editor: key by key, without the console's echo, Ctrl-C still a control event.
void guard_terminal_settings();

/// Turns the echo of typed input off, the kept settings otherwise. Only when the run is the
/// terminal's foreground job: one in the background would be stopped. True when it is off.
/// (On Windows the guard's mode has no echo: true while it is in force.)
bool silence_terminal_echo();

/// Puts the kept settings back now and ends the guard.
void restore_terminal_settings();

// ---- Signals that end a run ----

/// Async-signal-safe work for a handler, before the signal takes its course.
using SignalAction = void (*)();

/// Installs handlers for the break key (SIGINT), termination and hang-up, with the quit key
/// too when with_quit: each runs the action, puts back the handler found before and raises the
/// signal again, so that it goes on to that handler or takes its default effect. A signal that
/// the run started with ignored (nohup, a background job) stays ignored. A later set runs
/// first and passes the signal on to the earlier ones; sets are removed in the reverse order.
void install_ending_signal_action(SignalAction action, bool with_quit);

/// Puts back the handlers that the set of this action found.
void remove_ending_signal_action(SignalAction action);

// ---- The history file ----

/// Opens a regular file for reading and appending, not inherited by children, creating it
/// (mode 0600) when asked; the descriptor, or -1.
int open_shared_file(const std::string& path, bool create);
/// Closes a descriptor of open_shared_file.
void close_file(int descriptor);
/// Locks the file exclusively against the other runs that lock it, waiting for them; false
/// when it cannot be locked.
bool lock_file(int descriptor);
void unlock_file(int descriptor);
/// Whether the descriptor is still the file that the path names (a rename replaces it).
bool is_file_at(int descriptor, const std::string& path);
/// The file's size in bytes, or -1.
long long file_size(int descriptor);
/// Reads the file's first size bytes into out; false when it has fewer or a read failed.
bool read_file_start(int descriptor, std::size_t size, std::string& out);
/// Cuts the file to size bytes.
bool truncate_file(int descriptor, long long size);
/// Makes the missing folders above the file, each readable by its owner alone.
void make_parent_folders(const std::string& path);
/// Replaces the file at the path with one (mode 0600) that holds the bytes, written to disk
/// under another name first and then renamed over it; false, the file as it was, on failure.
bool replace_file(const std::string& path, std::string_view bytes);

// ---- The program's own files ----

/// Where the user's file of that name among the program's state is kept, on this system's
/// conventions: $XDG_STATE_HOME/varnosk/NAME when that variable is an absolute path, else
/// $HOME/.local/state/varnosk/NAME (POSIX); %LOCALAPPDATA%\varnosk\NAME when that is on a
/// drive or a network share (Windows). Nothing without such a folder, and nothing in a browser,
/// which keeps no files.
std::optional<std::string> state_file_path(std::string_view name);

// ---- The question asked next ----
// The browser's page edits the line itself and keeps the earlier answers of each question: it
// learns from the program which question the next line answers. Other systems have nobody to
// tell (their line editor gets the question from the console), and do nothing.

/// Tells the reader of the descriptor which question its next line answers.
void announce_question(int descriptor, std::string_view question);

// ---- What a pass found ----
// The browser's page draws where in the sky a pass's altitude and azimuth point: it learns the
// results of each pass from the program, field by field, never from the text on its terminal.
// Other systems have nobody to tell, and do nothing.

/// A pass begins (its first question is next) or has ended, by its last result or by a fault.
enum class PassMark { begins, ends };

/// Tells the reader of the descriptor that a pass begins or has ended.
void announce_pass(int descriptor, PassMark mark);

/// Tells the reader of the descriptor a result of the pass under way: its field's name (as the
/// records name it) and its text, the digits printed or a name (the planet's, a fault's kind).
void announce_result(int descriptor, std::string_view field, std::string_view text);

// ---- The clock ----

/// The present moment by the system's clock, as the local calendar date and the zone's offset
/// from universal time (east positive, in minutes, summer time included).
struct LocalClock {
    int year = 1970;
    int month = 1;
    int day = 1;
    int zone_minutes = 0;
    long long unix_seconds = 0;  ///< the same moment, seconds since 1970-01-01 0 h UT
};
LocalClock local_clock();

}  // namespace varnosk::platform

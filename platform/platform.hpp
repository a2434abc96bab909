// The operating system as the program sees it: the one header that a port implements, in one
// source file per system (posix.cpp, windows.cpp, browser.cpp beside it).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varnosk::platform {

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

// ---- Keys as they are typed (POSIX and the browser; the Windows console gives key events) ----

/// Sets the guarded terminal to hand each key over as it is typed, without its echo or its own
/// line editing (the break, quit and suspend keys still signal), and writes entering to the
/// output descriptor. Until end_key_reading, leaving is written whenever the kept settings are
/// put back (a stop, a signal that ends the run, the exit), and entering again when a stopped
/// run is continued. False when the terminal cannot be set so.
bool begin_key_reading(int output_descriptor, std::string_view entering, std::string_view leaving);

/// Writes leaving and puts back the settings between lines: the kept ones, the echo off once
/// silenced.
void end_key_reading();

/// What a wait for keys found.
enum class KeyReading {
    bytes,          ///< bytes from the terminal
    resized,        ///< the terminal's size has changed
    resize_coming,  ///< the terminal takes a new size once what is written now is shown
    continued,  ///< the run was stopped (the suspend key) and continued: the screen was the shell's
    ended,      ///< the end of input, or the terminal cannot be read
};

/// Waits for bytes from the guarded terminal, at most size of them; got is their count.
KeyReading read_keys(char* buffer, std::size_t size, std::size_t& got);

/// The width of the terminal on the descriptor, in columns; 80 when it is not known.
int terminal_columns(int descriptor);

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

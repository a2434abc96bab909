// The platform layer on Windows: the console's own modes, SetConsoleCtrlHandler and
// LockFileEx. Descriptors are the C runtime's, each over a Windows handle that the calls here
// use directly, so no text-mode translation touches the bytes.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: the headers below need its types.
#include <fcntl.h>
#include <io.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/local_clock.hpp"
#include "platform/platform.hpp"

namespace varnosk::platform {

namespace {

HANDLE handle_of(int descriptor) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The errno whose message says what the Windows error says: the messages printed are the C
// library's, as on the other systems.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:             // Windows: a pipe whose reader has gone
        case ERROR_PIPE_NOT_CONNECTED:  // wine: the same
            return EPIPE;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        default:
            return EIO;
    }
}

// Paths are in the system's code page, as getenv gives them.
std::wstring wide(const std::string& path) {
    const int length =
        ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), text.data(),
                          length);
    return text;
}

// Standard input, output and error in binary mode, before main: the C library's text mode would
// turn "\n" into "\r\n" on whatever is written through stdio, and CRLF into LF and a 0x1A byte
// into the end on input.
const bool binary_streams = [] {
    ::_setmode(standard_input, _O_BINARY);
    ::_setmode(standard_output, _O_BINARY);
    ::_setmode(standard_error, _O_BINARY);
    return true;
}();

}  // namespace

// ---- Signals that end a run: the console's control events ----

namespace {

struct EndingSet {
    SignalAction action = nullptr;
    bool with_quit = false;
};

constinit std::array<EndingSet, 4> ending_sets{};
std::atomic<std::size_t> ending_set_count = 0;
// Set once a control event is ending the run: a console read that it cut short then waits for
// the end instead of taking it for the end of input.
std::atomic<bool> ending = false;

// The console's output mode as the run found it, put back last (after the actions, which may
// still write escape sequences); -1: nothing to put back.
HANDLE changed_output = INVALID_HANDLE_VALUE;
DWORD found_output_mode = 0;
std::atomic<bool> output_mode_changed = false;

void put_back_output_mode() {
    if (output_mode_changed.exchange(false)) {
        ::SetConsoleMode(changed_output, found_output_mode);
    }
}

// Runs on a thread of its own that the system starts for the event. Ctrl-C stands for the break
// key, Ctrl-Break for the quit key, closing the window, logging off and shutting down for
// hang-up and termination. Returning FALSE passes the event on to the system's handler, which
// ends the process, as a signal's default effect would.
BOOL WINAPI run_ending_actions(DWORD event) {
    const bool quit = event == CTRL_BREAK_EVENT;
    ending = true;
    for (std::size_t set = ending_set_count; set-- > 0;) {
        if (ending_sets[set].action != nullptr && (!quit || ending_sets[set].with_quit)) {
            ending_sets[set].action();
        }
    }
    put_back_output_mode();
    return FALSE;
}

void ensure_control_handler() {
    static const bool installed = ::SetConsoleCtrlHandler(run_ending_actions, TRUE) != 0;
    static_cast<void>(installed);
}

}  // namespace

void install_ending_signal_action(SignalAction action, bool with_quit) {
    const std::size_t count = ending_set_count;
    if (count == ending_sets.size()) {
        return;
    }
    ending_sets[count] = {action, with_quit};
    ending_set_count = count + 1;
    ensure_control_handler();
}

void remove_ending_signal_action(SignalAction action) {
    for (std::size_t set = ending_set_count; set-- > 0;) {
        if (ending_sets[set].action == action) {
            ending_sets[set].action = nullptr;
            if (set + 1 == ending_set_count) {
                ending_set_count = set;
            }
            return;
        }
    }
}

// ---- Descriptors ----

namespace {

// The history files: their writes go to the end of the file, as with O_APPEND.
constinit std::array<int, 4> appending_descriptors = {-1, -1, -1, -1};

bool is_appending(int descriptor) {
    for (const int appending : appending_descriptors) {
        if (appending == descriptor) {
            return true;
        }
    }
    return false;
}

}  // namespace

int write_all(int descriptor, std::string_view bytes) {
    const HANDLE handle = handle_of(descriptor);
    if (handle == INVALID_HANDLE_VALUE) {
        return EBADF;
    }
    const bool append = is_appending(descriptor);
    while (!bytes.empty()) {
        OVERLAPPED at_end{};
        at_end.Offset = 0xFFFFFFFF;  // both halves all ones: at the end of the file
        at_end.OffsetHigh = 0xFFFFFFFF;
        DWORD written = 0;
        const DWORD part =
            bytes.size() > (1U << 20) ? (1U << 20) : static_cast<DWORD>(bytes.size());
        if (::WriteFile(handle, bytes.data(), part, &written, append ? &at_end : nullptr) == 0) {
            return errno_of(::GetLastError());
        }
        if (written == 0) {
            return EIO;  // a handle that takes nothing would be retried for ever
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

namespace {

// A console gives each line as typed, with CRLF at its end (the input buffer drops carriage
// returns) and Ctrl-Z as character 26 (which ends the input there), or no bytes for a Ctrl-Z at
// the start of a line.
std::size_t read_console(HANDLE handle, char* buffer, DWORD size, int& error_number) {
    while (true) {
        DWORD got = 0;
        const BOOL read = ::ReadFile(handle, buffer, size, &got, nullptr);
        if (ending) {
            ::Sleep(INFINITE);  // Ctrl-C cut the read short: the event's handler ends the run
        }
        if (read != 0) {
            return got;
        }
        if (const DWORD error = ::GetLastError(); error != ERROR_OPERATION_ABORTED) {
            error_number = errno_of(error);
            return 0;
        }
    }
}

}  // namespace

std::size_t read_some(int descriptor, char* buffer, std::size_t size, int& error_number) {
    const HANDLE handle = handle_of(descriptor);
    if (handle == INVALID_HANDLE_VALUE) {
        error_number = EBADF;
        return 0;
    }
    const DWORD room = size > (1U << 20) ? (1U << 20) : static_cast<DWORD>(size);
    if (is_console(handle)) {
        return read_console(handle, buffer, room, error_number);
    }
    DWORD got = 0;
    if (::ReadFile(handle, buffer, room, &got, nullptr) == 0) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return 0;  // the writer of the pipe has closed it: the end of input
        }
        error_number = errno_of(error);
        return 0;
    }
    return got;
}

bool is_terminal(int descriptor) {
    // The C library's _isatty is true for NUL as well: only a console is a terminal.
    return is_console(handle_of(descriptor));
}

const char* terminal_kind(int descriptor) {
    const HANDLE handle = handle_of(descriptor);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || ::GetConsoleMode(handle, &mode) == 0) {
        return std::getenv("TERM");
    }
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        // A console older than Windows 10's of 2016 has no escape sequences: plain text.
        if (::SetConsoleMode(
                handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
            return "dumb";
        }
        if (!output_mode_changed) {
            changed_output = handle;
            found_output_mode = mode;
            output_mode_changed = true;
            std::atexit(put_back_output_mode);
            ensure_control_handler();
        }
    }
    const char* const named = std::getenv("TERM");
    return named != nullptr ? named : "windows-console";
}

// ---- The terminal's settings: the console's input mode ----

namespace {

HANDLE kept_handle = INVALID_HANDLE_VALUE;
DWORD kept_mode = 0;
std::atomic<bool> guarded = false;
bool exit_hook_registered = false;

void put_back_kept_settings() {
    if (guarded) {
        ::SetConsoleMode(kept_handle, kept_mode);
    }
}

void put_back_at_exit() {
    put_back_kept_settings();
    guarded = false;
}

}  // namespace

bool keep_terminal_settings(int descriptor) {
    const HANDLE handle = handle_of(descriptor);
    if (handle == INVALID_HANDLE_VALUE || ::GetConsoleMode(handle, &kept_mode) == 0) {
        return false;
    }
    kept_handle = handle;
    return true;
}

void guard_terminal_settings() {
    guarded = true;
    install_ending_signal_action(put_back_kept_settings, true);
    if (!exit_hook_registered) {
        exit_hook_registered = std::atexit(put_back_at_exit) == 0;
    }
    // Key by key for the line editor, which echoes and edits the line itself: no line input,
    // no echo, keys as records (not escape sequences), changes of the window's size as events,
    // and Ctrl-C as a control event. Quick Edit and the other bits stay as they were found.
    ::SetConsoleMode(kept_handle, (kept_mode | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT) &
                                      ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                          ENABLE_VIRTUAL_TERMINAL_INPUT));
}

bool silence_terminal_echo() {
    return guarded;  // the editor's mode has no echo
}

void restore_terminal_settings() {
    put_back_kept_settings();
    guarded = false;
    remove_ending_signal_action(put_back_kept_settings);
}

// ---- The history file ----

int open_shared_file(const std::string& path, bool create) {
    // Other runs may rename a new file over this one while it is open: hence the sharing of
    // deletion. The lock, not the sharing, keeps the runs apart.
    const HANDLE handle =
        ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return -1;
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return -1;
    }
    const int descriptor =
        ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_NOINHERIT);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        return -1;
    }
    for (int& slot : appending_descriptors) {
        if (slot < 0) {
            slot = descriptor;
            return descriptor;
        }
    }
    ::_close(descriptor);
    return -1;
}

void close_file(int descriptor) {
    for (int& slot : appending_descriptors) {
        if (slot == descriptor) {
            slot = -1;
        }
    }
    ::_close(descriptor);
}

bool lock_file(int descriptor) {
    OVERLAPPED whole{};
    return ::LockFileEx(handle_of(descriptor), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD,
                        &whole) != 0;
}

void unlock_file(int descriptor) {
    OVERLAPPED whole{};
    ::UnlockFileEx(handle_of(descriptor), 0, MAXDWORD, MAXDWORD, &whole);
}

bool is_file_at(int descriptor, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION opened{};
    if (::GetFileInformationByHandle(handle_of(descriptor), &opened) == 0) {
        return false;
    }
    const HANDLE named_handle =
        ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named_handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION named{};
    const bool known = ::GetFileInformationByHandle(named_handle, &named) != 0;
    ::CloseHandle(named_handle);
    return known && opened.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
           opened.nFileIndexHigh == named.nFileIndexHigh &&
           opened.nFileIndexLow == named.nFileIndexLow;
}

long long file_size(int descriptor) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(handle_of(descriptor), &size) != 0 ? size.QuadPart : -1;
}

bool read_file_start(int descriptor, std::size_t size, std::string& out) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(got);
        at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(got) >> 32);
        DWORD part = 0;
        const DWORD room = size - got > (1U << 20) ? (1U << 20) : static_cast<DWORD>(size - got);
        if (::ReadFile(handle_of(descriptor), out.data() + got, room, &part, &at) == 0 ||
            part == 0) {
            return false;
        }
        got += part;
    }
    return true;
}

bool truncate_file(int descriptor, long long size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return ::SetFileInformationByHandle(handle_of(descriptor), FileEndOfFileInfo, &end,
                                        sizeof end) != 0;
}

void make_parent_folders(const std::string& path) {
    // A folder made here takes the default ACL of the one above it: in the user's local
    // application data, readable by the user alone.
    for (std::size_t slash = path.find_first_of("\\/", 1); slash != std::string::npos;
         slash = path.find_first_of("\\/", slash + 1)) {
        ::CreateDirectoryW(wide(path.substr(0, slash)).c_str(), nullptr);
    }
}

bool replace_file(const std::string& path, std::string_view bytes) {
    const std::wstring target = wide(path);
    const std::wstring temporary =
        target + L"." + std::to_wstring(::GetCurrentProcessId()) + L".new";
    const HANDLE fresh = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fresh == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool written = true;
    while (written && !bytes.empty()) {
        DWORD part = 0;
        written = ::WriteFile(fresh, bytes.data(), static_cast<DWORD>(bytes.size()), &part,
                              nullptr) != 0 &&
                  part > 0;
        bytes.remove_prefix(written ? part : bytes.size());
    }
    written = written && ::FlushFileBuffers(fresh) != 0;
    ::CloseHandle(fresh);
    if (!written || ::MoveFileExW(temporary.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

// ---- The program's own files: the user's local application data ----

std::optional<std::string> state_file_path(std::string_view name) {
    const char* const local_app_data = std::getenv("LOCALAPPDATA");
    const std::string_view folder = local_app_data == nullptr ? "" : local_app_data;
    // On a drive ("C:\...") or a share ("\\server\..."); "C:" alone names the drive's current
    // folder, which changes.
    const bool on_drive =
        folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
    if (on_drive || folder.starts_with("\\\\")) {
        return std::string(folder) + "\\varnosk\\" + std::string(name);
    }
    return std::nullopt;
}

// ---- The question asked next: the line editor learns it from the console layer ----

void announce_question(int /*descriptor*/, std::string_view /*question*/) {}

// ---- What a pass found: nobody draws it ----

void announce_pass(int /*descriptor*/, PassMark /*mark*/) {}

void announce_result(int /*descriptor*/, std::string_view /*field*/, std::string_view /*text*/) {}

LocalClock local_clock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    std::tm universal{};
    localtime_s(&local, &now);
    gmtime_s(&universal, &now);
    return clock_from(local, universal, static_cast<long long>(now));
}

}  // namespace varnosk::platform

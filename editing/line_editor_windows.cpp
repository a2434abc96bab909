// Terminal input on Windows: an editor of the program's own on the console's key events. The
// line model (line_model.hpp) says what each key does; this file turns key records into keys
// and draws the line with the console's calls, which position the cursor themselves (no escape
// sequence is needed, so a console that processes none edits the same).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: the header below needs its types.
#include <io.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <vector>

#include "editing/line_editor.hpp"
#include "editing/line_model.hpp"
#include "platform/platform.hpp"

namespace varnosk::editing {

namespace {

// The console as the editor holds it while a run ends by a control event: the handler's thread
// takes the lock, so the main thread is out of every console call, and keeps it to the end.
CRITICAL_SECTION console_lock;
std::atomic<bool> console_lock_made = false;
// Set by the handler's thread: wakes a read that waits for keys.
HANDLE wake_event = nullptr;

void stop_the_editor() {
    if (wake_event != nullptr) {
        ::SetEvent(wake_event);
    }
    // A console call that the user holds up (a selection pauses the output) must not keep the
    // run from ending: the lock is waited for a second at most.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::TryEnterCriticalSection(&console_lock) != 0) {
            return;
        }
        ::Sleep(10);
    }
}

COORD coord(int column, int row) {
    return {static_cast<SHORT>(column), static_cast<SHORT>(row)};
}

std::wstring utf16_of(std::u32string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (const char32_t character : text) {
        if (character >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((character - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(character);
        }
    }
    return out;
}

}  // namespace

// The console's two handles, the keys read ahead of the line that takes them, and the line
// shown on the screen.
class ConsoleFrontEnd final : public KeyFrontEnd {
  public:
    ConsoleFrontEnd();
    ~ConsoleFrontEnd() override;
    ConsoleFrontEnd(const ConsoleFrontEnd&) = delete;
    ConsoleFrontEnd& operator=(const ConsoleFrontEnd&) = delete;
    void edit(LineModel& line) override;

    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    std::deque<Key> keys;        // read from the console, not yet pressed: typed ahead
    wchar_t high_surrogate = 0;  // the first half of a character beyond 16 bits
    bool ended = false;          // Ctrl-D has ended the input
    bool guarded = false;        // the console's mode is the editor's
    // The line on the screen: where it starts, the width it was laid out for, and where what was
    // drawn of it ends.
    COORD start{};
    int columns = 0;
    CellPlace drawn_end{};
    std::u32string drawn;
    std::size_t drawn_cursor = 0;
    bool drawn_once = false;

    // Waits for key records and turns them into keys; false when the console cannot be read.
    bool read_keys();
    void add_key_record(const KEY_EVENT_RECORD& record);
    void add(Key key, int times) {
        for (int i = 0; i < times; ++i) {
            keys.push_back(key);
        }
    }

    void begin_line();
    void draw(const LineModel& line);
    void finish_line(const LineModel& line);
    void blank(CellPlace from, CellPlace to);
    [[nodiscard]] COORD at(CellPlace place) const {
        return coord(place.column, start.Y + place.row);
    }
};

bool ConsoleFrontEnd::read_keys() {
    const HANDLE waited[] = {input, wake_event};
    ::LeaveCriticalSection(&console_lock);
    const DWORD woken = ::WaitForMultipleObjects(2, waited, FALSE, INFINITE);
    // A control event ending the run holds the lock from now on: the read stops here.
    ::EnterCriticalSection(&console_lock);
    if (woken == WAIT_OBJECT_0 + 1) {
        ::Sleep(INFINITE);  // the event's handler ends the run
    }
    if (woken != WAIT_OBJECT_0) {
        return false;
    }
    INPUT_RECORD records[128];
    DWORD got = 0;
    if (::ReadConsoleInputW(input, records, 128, &got) == 0) {
        return false;
    }
    for (DWORD i = 0; i < got; ++i) {
        if (records[i].EventType == KEY_EVENT) {
            add_key_record(records[i].Event.KeyEvent);
        }
        // A change of the window's size is met at the next drawing, which reads the width.
    }
    return true;
}

void ConsoleFrontEnd::add_key_record(const KEY_EVENT_RECORD& record) {
    const wchar_t unit = record.uChar.UnicodeChar;
    if (record.bKeyDown == 0) {
        // A character composed with Alt and the number pad comes as Alt is let go.
        if (record.wVirtualKeyCode == VK_MENU && unit != 0) {
            add(Key::typed(unit), 1);
        }
        return;
    }
    const int times = std::max<int>(1, record.wRepeatCount);  // a held key
    const DWORD state = record.dwControlKeyState;
    const bool control = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    switch (record.wVirtualKeyCode) {
        case VK_LEFT:
            return add({control ? EditKey::word_left : EditKey::left}, times);
        case VK_RIGHT:
            return add({control ? EditKey::word_right : EditKey::right}, times);
        case VK_UP:
            return add({EditKey::previous}, times);
        case VK_DOWN:
            return add({EditKey::next}, times);
        case VK_HOME:
            return add({EditKey::home}, times);
        case VK_END:
            return add({EditKey::end}, times);
        case VK_DELETE:
            return add({EditKey::delete_forward}, times);
        case VK_BACK:
            return add({control || alt ? EditKey::rub_out_word_before : EditKey::backspace}, times);
        case VK_RETURN:
            return add({EditKey::enter}, times);
        case VK_ESCAPE:
            return add({EditKey::escape}, times);
        default:
            break;
    }
    if (unit == 0) {
        return;  // a key that types nothing: Shift, a function key
    }
    char32_t character = unit;
    if (unit >= 0xD800 && unit < 0xDC00) {
        high_surrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (high_surrogate == 0) {
            return;
        }
        character = 0x10000 + ((static_cast<char32_t>(high_surrogate) - 0xD800) << 10) +
                    (static_cast<char32_t>(unit) - 0xDC00);
    }
    high_surrogate = 0;
    if (character == 0x03) {
        // Ctrl-C as a key, where the console does not process it: the same ending as its
        // control event.
        ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        return;
    }
    if (character < 0x20 || character == 0x7F) {
        if (const std::optional<Key> key = key_of_control(character)) {
            add(*key, times);
        }
        return;
    }
    // Alt alone gives a letter the meaning it has after Esc; AltGr (Ctrl and Alt) types what
    // it shows.
    for (int i = 0; i < times; ++i) {
        if (alt && !control) {
            keys.push_back({EditKey::escape});
        }
        keys.push_back(Key::typed(character));
    }
}

// The line starts where the cursor is: after the question's line end.
void ConsoleFrontEnd::begin_line() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(output, &info);
    start = info.dwCursorPosition;
    columns = std::max<int>(1, info.dwSize.X);
    drawn_end = {0, start.X};
    drawn.clear();
    drawn_cursor = 0;
    drawn_once = false;
}

// Blanks the cells from one place up to another, one row at a time (a fill that runs onto the
// next row is not always shown whole).
void ConsoleFrontEnd::blank(CellPlace from, CellPlace to) {
    for (CellPlace row = from; row.row < to.row || (row.row == to.row && row.column < to.column);
         row = {row.row + 1, 0}) {
        const int last = row.row == to.row ? to.column : columns;
        DWORD written = 0;
        if (last > row.column && start.Y + row.row >= 0) {
            ::FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(last - row.column),
                                          at(row), &written);
        }
    }
}

void ConsoleFrontEnd::draw(const LineModel& line) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(output, &info);
    const int width = std::max<int>(1, info.dwSize.X);
    if (width != columns) {
        // The window's width changed under the line (wine cannot show it): the console has
        // moved the line with the cursor, which stands where the last drawing left it.
        const CellPlace cursor =
            lay_out(std::u32string_view(drawn).substr(0, drawn_cursor), start.X, width).back();
        const int cells = drawn_end.row * columns + drawn_end.column;
        columns = width;
        start.X = static_cast<SHORT>(std::min(static_cast<int>(start.X), columns - 1));
        start.Y = static_cast<SHORT>(std::max(0, info.dwCursorPosition.Y - cursor.row));
        drawn_end = {cells / columns, cells % columns};
        drawn_once = false;
    }
    const std::u32string& text = line.text();
    const std::vector<CellPlace> places = lay_out(text, start.X, columns);
    const CellPlace end = places.back();
    drawn_cursor = line.cursor();
    if (drawn_once && text == drawn) {
        ::SetConsoleCursorPosition(output, at(places[line.cursor()]));
        return;
    }
    // Room below for the whole line and the cursor after it: the rows at the bottom of the
    // buffer scroll up first, as the console would scroll them for the text.
    const int last_row = info.dwSize.Y - 1;
    if (start.Y + end.row > last_row) {
        const int lines = start.Y + end.row - last_row;
        ::SetConsoleCursorPosition(output, coord(0, last_row));
        const std::wstring ends(static_cast<std::size_t>(lines), L'\n');
        DWORD written = 0;
        ::WriteConsoleW(output, ends.data(), static_cast<DWORD>(ends.size()), &written, nullptr);
        start.Y = static_cast<SHORT>(start.Y - lines);
    }
    // Whole rows from the start of the line; the console wraps the text at the same places.
    const std::wstring shown_text = utf16_of(shown(text));
    if (start.Y >= 0) {
        ::SetConsoleCursorPosition(output, start);
        DWORD written = 0;
        ::WriteConsoleW(output, shown_text.data(), static_cast<DWORD>(shown_text.size()), &written,
                        nullptr);
    }
    blank(end, drawn_end);
    ::SetConsoleCursorPosition(output, at(places[line.cursor()]));
    drawn = text;
    drawn_end = end;
    drawn_once = true;
}

// The cursor goes after the line, on a row of its own, for what the program writes next.
void ConsoleFrontEnd::finish_line(const LineModel& line) {
    const CellPlace end = lay_out(line.text(), start.X, columns).back();
    ::SetConsoleCursorPosition(output, at(end));
    if (end.column != 0 || end.row == 0) {
        DWORD written = 0;
        ::WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
    }
}

std::unique_ptr<KeyFrontEnd> open_key_front_end(int input_descriptor) {
    if (input_descriptor != platform::standard_input || !platform::is_terminal(input_descriptor)) {
        return nullptr;
    }
    auto front_end = std::make_unique<ConsoleFrontEnd>();
    // Standard input's own handle: a pipe, a file or NUL is no console, even where CONIN$ is.
    front_end->input = reinterpret_cast<HANDLE>(::_get_osfhandle(platform::standard_input));
    front_end->output = reinterpret_cast<HANDLE>(::_get_osfhandle(platform::standard_output));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(front_end->output, &info) == 0) {
        return nullptr;
    }
    if (!console_lock_made.exchange(true)) {
        ::InitializeCriticalSection(&console_lock);
        wake_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    if (wake_event == nullptr || !platform::keep_terminal_settings(input_descriptor)) {
        return nullptr;
    }
    // The console reads key by key without echoing them (the line is drawn here); Ctrl-C stays
    // a control event, and the other bits of the mode stay as they were found.
    platform::guard_terminal_settings();
    // The editor's read stops first when a control event ends the run.
    platform::install_ending_signal_action(stop_the_editor, true);
    front_end->guarded = true;
    return front_end;
}

ConsoleFrontEnd::ConsoleFrontEnd() = default;

ConsoleFrontEnd::~ConsoleFrontEnd() {
    if (guarded) {
        platform::remove_ending_signal_action(stop_the_editor);
        platform::restore_terminal_settings();
    }
}

void ConsoleFrontEnd::edit(LineModel& line) {
    if (ended) {
        return;  // every read after Ctrl-D finds the end at once
    }
    ::EnterCriticalSection(&console_lock);
    begin_line();
    while (line.state() == LineState::editing) {
        if (keys.empty() && !read_keys()) {
            break;  // the console is gone: the end of the input
        }
        // Every key read so far, up to the one that ends the line: the rest waits for the
        // next question.
        while (!keys.empty() && line.state() == LineState::editing) {
            line.press(keys.front());
            keys.pop_front();
        }
        draw(line);
    }
    if (line.state() == LineState::done) {
        finish_line(line);
    } else {
        ended = true;
    }
    ::LeaveCriticalSection(&console_lock);
}

}  // namespace varnosk::editing

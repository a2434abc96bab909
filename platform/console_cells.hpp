// The Windows console as the line editor uses it: its key events and its cells, reached through
// the console's own calls (no escape sequence is needed, so a console that processes none edits
// the same). Implemented by platform/windows.cpp alone: only that port has such a console.
#pragma once

#include <string_view>
#include <vector>

namespace varnosk::platform::console {

/// The keys that the editor tells apart by their key code; other: by the character they type.
enum class KeyName {
    other,
    left,
    right,
    up,
    down,
    home,
    end,
    delete_key,
    backspace,
    enter,
    escape
};

/// One key event of the console.
struct KeyEvent {
    KeyName name = KeyName::other;
    char16_t unit = 0;     ///< the UTF-16 unit that the key types; 0 for none
    bool down = true;      ///< pressed (false: let go)
    bool alt_key = false;  ///< the Alt key itself (let go, it ends a character composed on the pad)
    bool control = false;  ///< with Ctrl
    bool alt = false;      ///< with Alt
    int repeat = 1;        ///< a held key's count
};

/// Whether standard input's own handle and standard output are the console (a pipe, a file or
/// NUL is none, even where CONIN$ is one).
bool open();

/// Waits for key events and appends those that came; false when the console cannot be read.
/// When a control event ends the run, the wait never returns: the run ends there.
bool read_key_events(std::vector<KeyEvent>& events);

/// The console's screen buffer: its size in cells and its cursor's cell.
struct Screen {
    int columns = 80;
    int rows = 25;
    int cursor_column = 0;
    int cursor_row = 0;
};
bool screen(Screen& screen);

void set_cursor(int column, int row);
/// Writes the text at the cursor, which moves on after it (the console wraps and scrolls).
void write(std::u16string_view text);
/// Blanks count cells of a row from the column.
void blank(int column, int row, int count);

/// Ctrl-C typed as a key where the console does not process it: the run ends as by its control
/// event.
void raise_break();

}  // namespace varnosk::platform::console

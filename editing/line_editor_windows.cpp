// The line editor on Windows: the console's key events turned into the line model's keys, and
// the line drawn in the console's cells, through platform/console_cells.hpp.
#include "editing/line_editor.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "editing/line_model.hpp"
#include "platform/console_cells.hpp"
#include "platform/platform.hpp"

namespace varnosk::editing {

namespace {

namespace console = platform::console;

std::u16string utf16_of(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t character : text) {
        if (character >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(character);
        }
    }
    return out;
}

// The keys read ahead of the line that takes them, and the line shown on the screen.
class ConsoleFrontEnd final : public KeyFrontEnd {
  public:
    ConsoleFrontEnd() = default;
    ~ConsoleFrontEnd() override { platform::restore_terminal_settings(); }
    ConsoleFrontEnd(const ConsoleFrontEnd&) = delete;
    ConsoleFrontEnd& operator=(const ConsoleFrontEnd&) = delete;

    void edit(LineModel& line) override;

  private:
    // Waits for key events and turns them into keys; false when the console cannot be read.
    bool read_keys();
    void add_key_event(const console::KeyEvent& event);
    void add(Key key, int times) {
        for (int i = 0; i < times; ++i) {
            keys_.push_back(key);
        }
    }

    void begin_line();
    void draw(const LineModel& line);
    void finish_line(const LineModel& line);
    void blank(CellPlace from, CellPlace to);
    [[nodiscard]] int row_of(CellPlace place) const { return start_row_ + place.row; }

    std::vector<Key> keys_;        // read from the console, not yet pressed: typed ahead
    char16_t high_surrogate_ = 0;  // the first half of a character beyond 16 bits
    bool ended_ = false;           // Ctrl-D has ended the input
    // The line on the screen: where it starts, the width it was laid out for, and where what
    // was drawn of it ends.
    int start_column_ = 0;
    int start_row_ = 0;
    int columns_ = 0;
    CellPlace drawn_end_{};
    std::u32string drawn_;
    std::size_t drawn_cursor_ = 0;
    bool drawn_once_ = false;
};

bool ConsoleFrontEnd::read_keys() {
    std::vector<console::KeyEvent> events;
    if (!console::read_key_events(events)) {
        return false;
    }
    for (const console::KeyEvent& event : events) {
        add_key_event(event);
    }
    return true;
}

void ConsoleFrontEnd::add_key_event(const console::KeyEvent& event) {
    const char16_t unit = event.unit;
    if (!event.down) {
        // A character composed with Alt and the number pad comes as Alt is let go.
        if (event.alt_key && unit != 0) {
            add(Key::typed(unit), 1);
        }
        return;
    }
    const int times = std::max(1, event.repeat);  // a held key
    switch (event.name) {
        case console::KeyName::left:
            return add({event.control ? EditKey::word_left : EditKey::left}, times);
        case console::KeyName::right:
            return add({event.control ? EditKey::word_right : EditKey::right}, times);
        case console::KeyName::up:
            return add({EditKey::previous}, times);
        case console::KeyName::down:
            return add({EditKey::next}, times);
        case console::KeyName::home:
            return add({EditKey::home}, times);
        case console::KeyName::end:
            return add({EditKey::end}, times);
        case console::KeyName::delete_key:
            return add({EditKey::delete_forward}, times);
        case console::KeyName::backspace:
            return add(
                {event.control || event.alt ? EditKey::rub_out_word_before : EditKey::backspace},
                times);
        case console::KeyName::enter:
            return add({EditKey::enter}, times);
        case console::KeyName::escape:
            return add({EditKey::escape}, times);
        case console::KeyName::other:
            break;
    }
    if (unit == 0) {
        return;  // a key that types nothing: Shift, a function key
    }
    char32_t character = unit;
    if (unit >= 0xD800 && unit < 0xDC00) {
        high_surrogate_ = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (high_surrogate_ == 0) {
            return;
        }
        character = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) +
                    (static_cast<char32_t>(unit) - 0xDC00);
    }
    high_surrogate_ = 0;
    if (character == 0x03) {
        // Ctrl-C as a key, where the console does not process it: the same ending as its
        // control event.
        console::raise_break();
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
        if (event.alt && !event.control) {
            keys_.push_back({EditKey::escape});
        }
        keys_.push_back(Key::typed(character));
    }
}

// The line starts where the cursor is: after the question's line end.
void ConsoleFrontEnd::begin_line() {
    console::Screen screen;
    console::screen(screen);
    start_column_ = screen.cursor_column;
    start_row_ = screen.cursor_row;
    columns_ = std::max(1, screen.columns);
    drawn_end_ = {0, start_column_};
    drawn_.clear();
    drawn_cursor_ = 0;
    drawn_once_ = false;
}

// Blanks the cells from one place up to another, one row at a time (a fill that runs onto the
// next row is not always shown whole).
void ConsoleFrontEnd::blank(CellPlace from, CellPlace to) {
    for (CellPlace row = from; row.row < to.row || (row.row == to.row && row.column < to.column);
         row = {row.row + 1, 0}) {
        const int last = row.row == to.row ? to.column : columns_;
        if (last > row.column && row_of(row) >= 0) {
            console::blank(row.column, row_of(row), last - row.column);
        }
    }
}

void ConsoleFrontEnd::draw(const LineModel& line) {
    console::Screen screen;
    console::screen(screen);
    const int width = std::max(1, screen.columns);
    if (width != columns_) {
        // The window's width changed under the line (wine cannot show it): the console has
        // moved the line with the cursor, which stands where the last drawing left it.
        const CellPlace cursor =
            lay_out(std::u32string_view(drawn_).substr(0, drawn_cursor_), start_column_, width)
                .back();
        const int cells = drawn_end_.row * columns_ + drawn_end_.column;
        columns_ = width;
        start_column_ = std::min(start_column_, columns_ - 1);
        start_row_ = std::max(0, screen.cursor_row - cursor.row);
        drawn_end_ = {cells / columns_, cells % columns_};
        drawn_once_ = false;
    }
    const std::u32string& text = line.text();
    const std::vector<CellPlace> places = lay_out(text, start_column_, columns_);
    const CellPlace end = places.back();
    const CellPlace cursor = places[line.cursor()];
    drawn_cursor_ = line.cursor();
    if (drawn_once_ && text == drawn_) {
        console::set_cursor(cursor.column, row_of(cursor));
        return;
    }
    // Room below for the whole line and the cursor after it: the rows at the bottom of the
    // buffer scroll up first, as the console would scroll them for the text.
    const int last_row = screen.rows - 1;
    if (start_row_ + end.row > last_row) {
        const int lines = start_row_ + end.row - last_row;
        console::set_cursor(0, last_row);
        console::write(std::u16string(static_cast<std::size_t>(lines), u'\n'));
        start_row_ -= lines;
    }
    // Whole rows from the start of the line; the console wraps the text at the same places.
    if (start_row_ >= 0) {
        console::set_cursor(start_column_, start_row_);
        console::write(utf16_of(shown(text)));
    }
    blank(end, drawn_end_);
    console::set_cursor(cursor.column, row_of(cursor));
    drawn_ = text;
    drawn_end_ = end;
    drawn_once_ = true;
}

// The cursor goes after the line, on a row of its own, for what the program writes next.
void ConsoleFrontEnd::finish_line(const LineModel& line) {
    const CellPlace end = lay_out(line.text(), start_column_, columns_).back();
    console::set_cursor(end.column, row_of(end));
    if (end.column != 0 || end.row == 0) {
        console::write(u"\r\n");
    }
}

void ConsoleFrontEnd::edit(LineModel& line) {
    if (ended_) {
        return;  // every read after Ctrl-D finds the end at once
    }
    begin_line();
    while (line.state() == LineState::editing) {
        if (keys_.empty() && !read_keys()) {
            break;  // the console is gone: the end of the input
        }
        // Every key read so far, up to the one that ends the line: the rest waits for the
        // next question.
        std::size_t pressed = 0;
        while (pressed < keys_.size() && line.state() == LineState::editing) {
            line.press(keys_[pressed++]);
        }
        keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(pressed));
        draw(line);
    }
    if (line.state() == LineState::done) {
        finish_line(line);
    } else {
        ended_ = true;
    }
}

}  // namespace

std::unique_ptr<KeyFrontEnd> open_key_front_end(int input_descriptor) {
    if (input_descriptor != platform::standard_input || !platform::is_terminal(input_descriptor) ||
        !console::open() || !platform::keep_terminal_settings(input_descriptor)) {
        return nullptr;
    }
    // The console reads key by key without echoing them (the line is drawn here); Ctrl-C stays
    // a control event, and the other bits of the mode stay as they were found.
    platform::guard_terminal_settings();
    return std::make_unique<ConsoleFrontEnd>();
}

}  // namespace varnosk::editing

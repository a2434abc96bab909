// The in-process terminal over libvterm.
#include "virtual_terminal.hpp"

#include <vterm.h>

#include "editing/line_model.hpp"

namespace varnosk::end_to_end {

namespace {

// The default test comes first because libvterm marks a default colour with a flag beside its
// type, so such a colour may also answer as indexed. Direct colours carry no RGB value here: two
// different ones compare equal.
Colour colour_of(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return Colour::terminal_default();
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        return Colour::indexed(colour.indexed.idx);
    }
    return {Colour::Kind::direct, 0};
}

Cell cell_of(const VTermScreenCell& cell) {
    // Only the first code point of a cell is kept, so combining marks are dropped, as are the
    // background and the other attributes.
    return Cell{cell.chars[0], colour_of(cell.fg, true)};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Colour& colour) {
    switch (colour.kind) {
        case Colour::Kind::terminal_default:
            return out << "the terminal's default colour";
        case Colour::Kind::indexed:
            // Index 10, for example, prints as SGR 32, bright.
            return out << "colour index " << colour.index << " (SGR " << 30 + colour.index % 8
                       << (colour.index >= 8 ? ", bright" : "") << ")";
        case Colour::Kind::direct:
            return out << "a direct RGB colour";
    }
    return out;
}

// libvterm calls this as a row leaves the top of the screen, with self being the pointer
// registered in the constructor. Appending keeps the oldest line at index 0, so numbers already
// given to lines stay valid while first_screen_line() grows by one.
int VirtualTerminal::push_line(int columns, const void* cells, void* self) {
    auto* terminal = static_cast<VirtualTerminal*>(self);
    const auto* row = static_cast<const VTermScreenCell*>(cells);
    std::vector<Cell> line;
    line.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        line.push_back(cell_of(row[column]));
    }
    terminal->scrolled_off_.push_back(std::move(line));
    return 1;
}

VirtualTerminal::VirtualTerminal(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      terminal_(vterm_new(rows, columns)),
      screen_(vterm_obtain_screen(terminal_)),
      state_(vterm_obtain_state(terminal_)) {
    vterm_set_utf8(terminal_, 1);
    // libvterm keeps the pointer to this table rather than a copy, so the table must outlive every
    // terminal. One table serves all instances, since each call brings its own self.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks table{};
        table.sb_pushline = [](int width, const VTermScreenCell* cells, void* self) {
            return push_line(width, cells, self);
        };
        return table;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() {
    // This frees the screen and the state as well, which belong to the VTerm.
    vterm_free(terminal_);
}

void VirtualTerminal::feed(std::string_view bytes) {
    // A chunk may end inside an escape sequence or a UTF-8 character; libvterm holds the
    // unfinished part until the next call.
    vterm_input_write(terminal_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

int VirtualTerminal::line_count() const {
    return first_screen_line() + rows_;
}

std::vector<Cell> VirtualTerminal::line(int index) const {
    // A scrolled-off line keeps the width it had when it left, whereas a screen row has the
    // current columns_. The index must lie from 0 to line_count() - 1.
    if (index < first_screen_line()) {
        return scrolled_off_[static_cast<std::size_t>(index)];
    }
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(columns_));
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{index - first_screen_line(), column}, &cell);
        cells.push_back(cell_of(cell));
    }
    return cells;
}

std::string VirtualTerminal::line_text(int index) const {
    std::u32string characters;
    for (const Cell& cell : line(index)) {
        characters += cell.character == 0 ? U' ' : cell.character;
    }
    std::string text = editing::to_utf8(characters);
    // For an all-blank line the search gives npos, and adding 1 wraps it to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::optional<int> VirtualTerminal::find_line(std::string_view text, int nth) const {
    for (int index = 0; index < line_count(); ++index) {
        if (line_text(index) == text && --nth == 0) {
            return index;
        }
    }
    return std::nullopt;
}

std::string VirtualTerminal::dump() const {
    std::string all;
    for (int index = 0; index < line_count(); ++index) {
        all += (index == first_screen_line() ? "--- screen ---\n" : "");
        all += '|';
        all += line_text(index);
        all += "|\n";
    }
    return all;
}

std::u32string VirtualTerminal::row_characters(int row) const {
    std::u32string characters;
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        characters += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
        // A character of width 2 at column 4 moves on to column 6 together with the loop's own
        // step, passing over the filler in its second cell.
        column += cell.width > 1 ? cell.width - 1 : 0;
    }
    characters.erase(characters.find_last_not_of(U' ') + 1);
    return characters;
}

void VirtualTerminal::resize(int rows, int columns) {
    // Both sizes bound the loops over the screen's cells, so they must change together with
    // libvterm's.
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(terminal_, rows, columns);
}

Colour VirtualTerminal::pen_foreground() const {
    VTermValue value{};
    // The state is asked, not a cell, so a colour change shows before anything is written with it.
    vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &value);
    return colour_of(value.color, true);
}

std::pair<int, int> VirtualTerminal::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(state_, &position);
    return {position.row, position.col};
}

}  // namespace varnosk::end_to_end

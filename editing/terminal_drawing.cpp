// The line on a VT terminal.
#include "editing/terminal_drawing.hpp"

#include <algorithm>

namespace varnosk::editing {

namespace {

void control_sequence(std::string& out, int count, char final) {
    out += "\x1b[";
    out += std::to_string(count);
    out += final;
}

}  // namespace

TerminalDrawing::TerminalDrawing(int columns, int start_column)
    : columns_(std::max(1, columns)),
      start_column_(std::clamp(start_column, 0, columns_ - 1)),
      at_{0, start_column_} {}

void TerminalDrawing::move_to(CellPlace target, std::string& out) {
    if (target == at_) {
        return;
    }
    if (target.row > at_.row && at_.column >= columns_) {
        // After a full row the terminal waits to wrap: a blank wraps it, so that the next row
        // goes on the same line of the terminal's (one that rewraps its lines keeps them whole).
        out += " \r";
        at_ = {at_.row + 1, 0};
    }
    if (target.row > at_.row) {
        // Line feeds, not a cursor movement: at the bottom of the screen they scroll it.
        out += '\r';
        out.append(static_cast<std::size_t>(target.row - at_.row), '\n');
        at_ = {target.row, 0};
    } else if (target.row < at_.row) {
        out += '\r';
        control_sequence(out, at_.row - target.row, 'A');
        at_ = {target.row, 0};
    }
    if (at_.column >= columns_) {
        out += '\r';  // past the last column the terminal may be waiting to wrap
        at_.column = 0;
    }
    if (target.column > at_.column) {
        control_sequence(out, target.column - at_.column, 'C');
    } else if (target.column < at_.column) {
        control_sequence(out, at_.column - target.column, 'D');
    }
    at_ = target;
}

std::string TerminalDrawing::draw(std::u32string_view text, std::size_t cursor) {
    const std::vector<CellPlace> places = lay_out(text, start_column_, columns_);
    std::string out;
    std::size_t same = 0;
    while (same < drawn_.size() && same < text.size() && drawn_[same] == text[same]) {
        ++same;
    }
    if (same < drawn_.size() || same < text.size()) {
        // A character's place depends only on those before it: the rows up to the first
        // difference stand as they are.
        // Cells beyond what was drawn are blank: text added at the end needs no erasing.
        const std::string_view erase = same < drawn_.size() || cells_unknown_ ? "\x1b[K" : "";
        cells_unknown_ = false;
        move_to(places[same], out);
        out += erase;
        // The text as one run, which the terminal wraps where lay_out does.
        out += to_utf8(shown(text.substr(same)));
        int row = places[same].row;
        if (same < text.size()) {
            row = places[text.size() - 1].row;
            at_ = {row, places[text.size() - 1].column + cell_width(text.back())};
            if (!erase.empty() && at_.column < columns_) {
                out += erase;  // what was drawn after the end of the last row
            }
        }
        if (last_row_ > row) {
            // The rows of a longer line drawn before.
            move_to({row + 1, 0}, out);
            out += "\x1b[J";
        }
        last_row_ = row;
        drawn_.assign(text);
    }
    cursor = std::min(cursor, text.size());
    move_to(places[cursor], out);
    cursor_cells_ = start_column_;
    for (std::size_t index = 0; index < cursor; ++index) {
        cursor_cells_ += cell_width(text[index]);
    }
    return out;
}

std::string TerminalDrawing::finish() {
    const CellPlace end = lay_out(drawn_, start_column_, columns_).back();
    std::string out;
    move_to(end, out);
    if (end.column != 0 || end.row == 0) {
        out += "\r\n";
    }
    at_ = {end.row + 1, 0};
    return out;
}

std::string TerminalDrawing::take_off() {
    std::string out;
    move_to({0, 0}, out);
    if (start_column_ > 0) {
        control_sequence(out, start_column_, 'C');
    }
    out += "\x1b[J";
    at_ = {0, start_column_};
    drawn_.clear();
    last_row_ = 0;
    cursor_cells_ = start_column_;
    return out;
}

std::string TerminalDrawing::resized(int columns) {
    const int old_row = at_.row;
    columns_ = std::max(1, columns);
    start_column_ = std::min(start_column_, columns_ - 1);
    const int new_row = cursor_cells_ / columns_;
    at_ = {std::min(old_row, new_row), 0};
    std::string out(1, '\r');  // the column is not known
    out += take_off();
    return out;
}

void TerminalDrawing::start_again() {
    at_ = {0, columns_};  // the column is not known: the drawing begins at the row's start
    cells_unknown_ = true;
    drawn_.clear();
    last_row_ = 0;
}

}  // namespace varnosk::editing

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
        const std::string_view erase = same < drawn_.size() ? "\x1b[K" : "";
        move_to(places[same], out);
        out += erase;
        int row = places[same].row;
        for (std::size_t index = same; index < text.size(); ++index) {
            if (places[index].row != row) {
                out += "\r\n";
                out += erase;
                row = places[index].row;
            }
            out += to_utf8(shown(text.substr(index, 1)));
            at_ = {row, places[index].column + cell_width(text[index])};
        }
        if (last_row_ > row) {
            // The rows of a longer line drawn before.
            move_to({row + 1, 0}, out);
            out += "\x1b[J";
        }
        last_row_ = row;
        drawn_.assign(text);
    }
    move_to(places[std::min(cursor, text.size())], out);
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

std::string TerminalDrawing::resize(int columns) {
    // The terminal keeps the rows where they were (one that rewraps them moves the rows above
    // the cursor's down; what it leaves above the line then stays).
    std::string out;
    move_to({0, 0}, out);
    if (start_column_ > 0) {
        control_sequence(out, start_column_, 'C');
    }
    out += "\x1b[J";
    columns_ = std::max(1, columns);
    start_column_ = std::min(start_column_, columns_ - 1);
    at_ = {0, start_column_};
    drawn_.clear();
    last_row_ = 0;
    return out;
}

void TerminalDrawing::start_again() {
    at_ = {0, 0};
    drawn_.clear();
    last_row_ = 0;
}

}  // namespace varnosk::editing

// The line being edited on a VT terminal: what to send it so that it shows the line and its
// cursor, from what it shows already. Free of any system: a port writes the bytes out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editing/line_model.hpp"

namespace varnosk::editing {

/// Draws a line from where the terminal's cursor stood when the line began (its start column
/// given), in rows of the terminal's width, as lay_out places its characters. Each row is
/// written whole and ended by the drawer itself, never by the terminal's own wrapping, so a
/// terminal whose margins behave otherwise shows the same. Only what changed is sent again:
/// the rows from the first character that differs.
class TerminalDrawing {
  public:
    TerminalDrawing(int columns, int start_column);

    /// The bytes that bring the screen from what it shows to the text with its cursor.
    [[nodiscard]] std::string draw(std::u32string_view text, std::size_t cursor);
    /// The bytes that put the cursor after the line, on a row of its own, for what is written
    /// after it.
    [[nodiscard]] std::string finish();
    /// The bytes that take the line off the screen, its rows as they were drawn (the cursor on
    /// the row where it was): before a resize, or after one that kept the rows where they were.
    /// The next draw shows it whole.
    [[nodiscard]] std::string take_off();
    /// The terminal has taken a new width: the bytes that take the line off the screen from
    /// the rows where it may now be. A terminal that rewraps its lines has moved the cursor to
    /// its row in the new width, one that does not has left it in its row: the drawing goes up
    /// the fewer of the two, so that it never erases what stands above the line (of a line
    /// that took more rows than now, some may be left above). The line is laid out in rows of
    /// the new width from now on.
    [[nodiscard]] std::string resized(int columns);
    [[nodiscard]] int columns() const { return columns_; }
    /// The screen was the shell's a while (a stop): the line is drawn whole from the start of
    /// the row where the cursor is now.
    void start_again();

  private:
    void move_to(CellPlace target, std::string& out);

    int columns_;
    int start_column_;
    std::u32string drawn_;
    int last_row_ = 0;  // the last row that holds characters of the line
    bool cells_unknown_ = false;
    int cursor_cells_ = 0;  // the cells from the line's start to the cursor, as if on one row  //
                            // the cells from the cursor on may hold the shell's text
    CellPlace at_;          // where the terminal's cursor is; column columns_: past the last
};

}  // namespace varnosk::editing

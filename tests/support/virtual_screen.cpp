// The virtual screen, the keyboard that echoes on it, and a console over both.
#include "support/virtual_screen.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace varnosk::console {

namespace {
// Keeps a grid of character cells in memory and prints into it as a terminal would. Say text,
// standard output, error text and echoed input all pass through write, so they share one cursor
// and scroll the same grid. The keyboard source cuts typed input into lines and echoes each part
// as it is read, and the session wires input, screen and console together.
constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char blank = ' ';
}  // namespace

VirtualScreen::VirtualScreen(int width, int height, std::uint8_t attribute, Position start)
    : width_(width),
      height_(height),
      cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
             Cell{blank, attribute}),
      cursor_(start),
      pen_(attribute) {
    assert(width > 0 && height > 0);
    assert(start.column >= 0 && start.column < width && start.row >= 0 && start.row < height);
}

void VirtualScreen::put_text(std::string_view text, std::uint8_t attribute) {
    pen_ = attribute;
    write(text, attribute);
}

void VirtualScreen::clear(std::uint8_t attribute) {
    pen_ = attribute;
    std::fill(cells_.begin(), cells_.end(), Cell{blank, attribute});
    cursor_ = {};
}

void VirtualScreen::standard_output(std::string_view bytes) {
    write(bytes, pen_);
}

void VirtualScreen::standard_error(std::string_view bytes) {
    errors_ += bytes;
    write(bytes, pen_);
}

void VirtualScreen::echo_input(std::string_view line) {
    for (const char c : line) {
        if (c == line_feed) {
            // In write a line feed only moves down, so the carriage return is needed to reach the
            // left column.
            write("\r\n", pen_);
        } else if (c != carriage_return) {
            write(std::string_view(&c, 1), pen_);
        }
    }
}

void VirtualScreen::write(std::string_view text, std::uint8_t attribute) {
    for (const char c : text) {
        if (c == carriage_return) {
            cursor_.column = 0;
        } else if (c == line_feed) {
            ++cursor_.row;
        } else {
            // Cells lie row by row: at width 80, column 5 of row 2 is cell 165. The index stays in
            // range because each pass of this loop ends with the cursor back inside the grid.
            cells_[static_cast<std::size_t>(cursor_.row * width_ + cursor_.column)] =
                Cell{c, attribute};
            ++cursor_.column;
        }
        // The wrap comes right after the last column is filled, so a full row followed by "\r\n"
        // leaves a blank row below it.
        if (cursor_.column >= width_) {
            cursor_.column = 0;
            ++cursor_.row;
        }
        // One character moves the cursor down by at most one row, so a single scroll is enough.
        if (cursor_.row >= height_) {
            scroll_up(attribute);
            cursor_.row = height_ - 1;
        }
    }
}

void VirtualScreen::scroll_up(std::uint8_t attribute) {
    const auto row_size = static_cast<std::ptrdiff_t>(width_);
    std::move(cells_.begin() + row_size, cells_.end(), cells_.begin());
    std::fill(cells_.end() - row_size, cells_.end(), Cell{blank, attribute});
    ++scrolled_rows_;
}

const VirtualScreen::Cell& VirtualScreen::cell(int column, int row) const {
    assert(column >= 0 && column < width_ && row >= 0 && row < height_);
    return cells_[static_cast<std::size_t>(row * width_ + column)];
}

std::string VirtualScreen::row_text(int row) const {
    std::string text;
    text.reserve(static_cast<std::size_t>(width_));
    for (int column = 0; column < width_; ++column) {
        text += cell(column, row).character;
    }
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(blank) + 1);
    return text;
}

std::string VirtualScreen::screen_text() const {
    int rows = height_;
    while (rows > 0 && row_text(rows - 1).empty()) {
        --rows;
    }
    std::string text;
    for (int row = 0; row < rows; ++row) {
        text += row_text(row);
        text += '\n';
    }
    return text;
}

char VirtualScreen::character_at(int column, int row) const {
    return cell(column, row).character;
}

std::uint8_t VirtualScreen::attribute_at(int column, int row) const {
    return cell(column, row).attribute;
}

std::size_t KeyboardInput::read_some(char* buffer, std::size_t size) {
    // A block may hold several lines or only part of one; what is not handed out now stays pending
    // for later reads.
    while (pending_.find(line_feed) == std::string::npos && !typed_ended_) {
        char block[InputBuffer::capacity];
        const std::size_t got = typed_.read_some(block, sizeof block);
        if (got == 0) {
            typed_ended_ = true;
        }
        pending_.append(block, got);
    }
    const std::size_t line_end = pending_.find(line_feed);
    const std::size_t line_size = line_end == std::string::npos ? pending_.size() : line_end + 1;
    // With size 4, a pending "hello\n" goes out as "hell" and then "o\n". At the end of input a
    // last line without "\n" goes out as it is, and after it the count is 0.
    const std::size_t count = std::min(size, line_size);
    std::memcpy(buffer, pending_.data(), count);
    // Echoed before the erase, since the view points into pending_.
    echo_.echo_input(std::string_view(pending_.data(), count));
    pending_.erase(0, count);
    return count;
}

// The members are built in the order of their declaration, so the input and the screen exist
// before the keyboard and the console that refer to them. Redirected input bypasses the keyboard
// and is therefore not echoed.
ScreenSession::ScreenSession(std::string input, Input kind, int width, int height,
                             std::uint8_t attribute, VirtualScreen::Position start)
    : typed_(std::move(input)),
      screen_(width, height, attribute, start),
      keyboard_(typed_, screen_),
      console_(screen_, kind == Input::typed ? static_cast<InputSource&>(keyboard_) : typed_,
               screen_.attribute_at(start.column, start.row)),
      active_(console_) {}

}  // namespace varnosk::console

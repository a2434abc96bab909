// A terminal emulator in-process (libvterm): what a person at the terminal would see.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace varnosk::end_to_end {

/// A foreground colour as the terminal holds it: its own default, or one of the indexed colours
/// that SGR 30-37 and 90-97 select (0 black, 2 green, 1 red in SGR order: 31 is index 1).
struct Colour {
    enum class Kind { terminal_default, indexed, direct };
    Kind kind = Kind::terminal_default;
    int index = 0;

    static Colour terminal_default() { return {}; }
    static Colour indexed(int index) { return {Kind::indexed, index}; }
    friend bool operator==(const Colour&, const Colour&) = default;
};

// SGR indices of the console's three colours.
inline const Colour sgr_green = Colour::indexed(2);
inline const Colour sgr_red = Colour::indexed(1);
inline const Colour sgr_light_grey = Colour::indexed(7);

std::ostream& operator<<(std::ostream& out, const Colour& colour);

/// One character cell: its character (0 for a never-written or erased cell) and foreground.
struct Cell {
    char32_t character = 0;
    Colour foreground;
};

/// The screen and every line scrolled off its top, numbered from the first line scrolled off.
class VirtualTerminal {
  public:
    VirtualTerminal(int rows, int columns);
    ~VirtualTerminal();
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    /// Bytes from the program (and the terminal's echo), as the terminal receives them.
    void feed(std::string_view bytes);

    [[nodiscard]] int rows() const { return rows_; }
    [[nodiscard]] int columns() const { return columns_; }
    /// Lines scrolled off the top, then the screen's rows.
    [[nodiscard]] int line_count() const;
    /// Index of the screen's top row among all lines.
    [[nodiscard]] int first_screen_line() const { return static_cast<int>(scrolled_off_.size()); }
    [[nodiscard]] std::vector<Cell> line(int index) const;
    /// The characters of a line, erased cells as blanks, trailing blanks removed.
    [[nodiscard]] std::string line_text(int index) const;
    /// The line whose text is exactly text, its nth occurrence (from 1).
    [[nodiscard]] std::optional<int> find_line(std::string_view text, int nth = 1) const;
    /// Every line as text, one per row, for failure messages.
    [[nodiscard]] std::string dump() const;

    /// The pen: the foreground that the next character written would get.
    [[nodiscard]] Colour pen_foreground() const;
    /// The characters of a screen's row as they stand in its cells, the second cell of a wide
    /// character left out, trailing blanks removed.
    [[nodiscard]] std::u32string row_characters(int row) const;
    /// A new size, as a window resized: the rows stay where they are, cut or widened.
    void resize(int rows, int columns);

    /// The cursor's row and column on the screen, from 0.
    [[nodiscard]] std::pair<int, int> cursor() const;

  private:
    static int push_line(int columns, const void* cells, void* self);

    int rows_;
    int columns_;
    VTerm* terminal_;
    VTermScreen* screen_;
    VTermState* state_;
    std::vector<std::vector<Cell>> scrolled_off_;
};

}  // namespace varnosk::end_to_end

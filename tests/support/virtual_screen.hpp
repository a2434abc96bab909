// A text screen of character cells in memory: what a user of the console sees, colours included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "support/capture.hpp"

namespace varnosk::console {

/// A cell's place on a screen, counted from 0 at the top-left corner.
struct ScreenPosition {
    int column = 0;
    int row = 0;
    friend bool operator==(ScreenPosition, ScreenPosition) = default;
};

/// A console screen of cells with attributes, a cursor and a window that is the whole screen.
///
/// say's text is put by the console's own rule: a carriage return goes to the left column, a
/// line feed down one row, any other character into the cell under the cursor in the say's
/// attribute, the cursor then one column right. Past the right edge the cursor goes to the
/// left column of the next row; past the bottom row the window scrolls up by one row, the new
/// bottom row blank in the attribute current at that moment, and the cursor stays on the
/// bottom row.
///
/// The bytes of standard output, the echo of typed lines and the text of standard error are
/// written at the same cursor by the same rule, in the attribute of the last say or clearing
/// (at first the screen's own), as a terminal shows them in the colour it was last given.
class VirtualScreen : public Device {
  public:
    using Position = ScreenPosition;

    /// A blank screen in the attribute, with the cursor at start.
    explicit VirtualScreen(int width = 80, int height = 25, std::uint8_t attribute = 0x07,
                           Position start = {});

    void put_text(std::string_view text, std::uint8_t attribute) override;
    void clear(std::uint8_t attribute) override;
    void standard_output(std::string_view bytes) override;
    void standard_error(std::string_view bytes) override;
    /// A typed line as the console echoes it: its characters, and a line end for its "\n".
    void echo_input(std::string_view line) override;

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Position cursor() const { return cursor_; }
    /// The characters of a row, without the blanks at its end.
    [[nodiscard]] std::string row_text(int row) const;
    /// Every row's text, each followed by "\n", without the blank rows at the bottom.
    [[nodiscard]] std::string screen_text() const;
    [[nodiscard]] char character_at(int column, int row) const;
    [[nodiscard]] std::uint8_t attribute_at(int column, int row) const;
    /// Everything written to standard error, also shown on the screen.
    [[nodiscard]] const std::string& errors() const { return errors_; }
    /// How many rows scrolled off the top so far.
    [[nodiscard]] int scrolled_rows() const { return scrolled_rows_; }

  private:
    struct Cell {
        char character;
        std::uint8_t attribute;
    };

    void write(std::string_view text, std::uint8_t attribute);
    void scroll_up(std::uint8_t attribute);
    [[nodiscard]] const Cell& cell(int column, int row) const;

    int width_;
    int height_;
    std::vector<Cell> cells_;
    Position cursor_;
    std::uint8_t pen_;  // the attribute of the last say or clearing
    std::string errors_;
    int scrolled_rows_ = 0;
};

/// Standard input typed at the keyboard: one line per read, each echoed through a device
/// when it is handed out, as the console echoes a line while it is typed.
///
/// A line longer than the reader's buffer is handed out in parts, each echoed as it goes.
class KeyboardInput : public InputSource {
  public:
    KeyboardInput(InputSource& typed, Device& echo) : typed_(typed), echo_(echo) {}
    std::size_t read_some(char* buffer, std::size_t size) override;

  private:
    InputSource& typed_;
    Device& echo_;
    std::string pending_;
    bool typed_ended_ = false;
};

/// A console over a virtual screen, with the input typed at the keyboard (echoed) or
/// redirected from a file (not echoed, read in blocks); active for this object's lifetime.
///
/// The console's attribute starts as the one under the cursor, with the blink bit cleared.
class ScreenSession {
  public:
    enum class Input { typed, redirected };

    explicit ScreenSession(std::string input, Input kind = Input::typed, int width = 80,
                           int height = 25, std::uint8_t attribute = 0x07,
                           VirtualScreen::Position start = {});
    ScreenSession(const ScreenSession&) = delete;
    ScreenSession& operator=(const ScreenSession&) = delete;

    [[nodiscard]] VirtualScreen& screen() { return screen_; }
    [[nodiscard]] Console& console() { return console_; }

  private:
    StringInput typed_;
    VirtualScreen screen_;
    KeyboardInput keyboard_;
    Console console_;
    ActiveConsole active_;
};

}  // namespace varnosk::console

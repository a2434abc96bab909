// The line editor on a VT terminal.
#include "editing/terminal_front_end.hpp"

#include <array>
#include <string>
#include <string_view>

#include "editing/terminal_drawing.hpp"
#include "platform/platform.hpp"

namespace varnosk::editing {

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open(int input_descriptor) {
    if (input_descriptor != platform::standard_input || !platform::is_terminal(input_descriptor) ||
        !platform::is_terminal(platform::standard_output)) {
        return nullptr;
    }
    const char* const kind = platform::terminal_kind(platform::standard_output);
    if (kind == nullptr || std::string_view(kind) == "dumb") {
        return nullptr;  // no way to move its cursor: the terminal's own line input
    }
    // The settings as the shell left them, before the editor sets any of its own.
    if (!platform::keep_terminal_settings(input_descriptor)) {
        return nullptr;
    }
    return std::make_unique<TerminalFrontEnd>();
}

TerminalFrontEnd::TerminalFrontEnd() {
    platform::guard_terminal_settings();
    silence_echo();
}

TerminalFrontEnd::~TerminalFrontEnd() {
    platform::restore_terminal_settings();
}

// The terminal's own echo stays off between lines, so that a line typed before its question is
// shown once, by the editor, when it is read. A run in the background would be stopped by
// that, so there it waits until a line is read, when the terminal is the run's to read from.
void TerminalFrontEnd::silence_echo() {
    if (!echo_silenced_) {
        echo_silenced_ = platform::silence_terminal_echo();
    }
}

void TerminalFrontEnd::edit(LineModel& line) {
    silence_echo();
    if (!platform::begin_key_reading(platform::standard_output, key_reading_on, key_reading_off)) {
        return;  // the terminal cannot be read key by key: the end of the input
    }
    TerminalDrawing drawing(platform::terminal_columns(platform::standard_output), 0);
    std::string out;
    bool readable = true;
    while (readable) {
        // Every key read so far, up to the one that ends the line: the rest waits for the next.
        std::size_t pressed = 0;
        while (pressed < keys_.size() && line.state() == LineState::editing) {
            line.press(keys_[pressed++]);
        }
        keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(pressed));
        // The width is read again before each drawing: a resize may come before its signal.
        if (const int columns = platform::terminal_columns(platform::standard_output);
            columns != drawing.columns()) {
            out += drawing.resized(columns);
        }
        out += drawing.draw(line.text(), line.cursor());
        if (line.state() != LineState::editing) {
            break;
        }
        platform::write_all(platform::standard_output, out);
        out.clear();
        std::array<char, 512> bytes{};
        std::size_t got = 0;
        switch (platform::read_keys(bytes.data(), bytes.size(), got)) {
            case platform::KeyReading::bytes:
                decoder_.feed(std::string_view(bytes.data(), got), keys_);
                break;
            case platform::KeyReading::resized:
                break;  // the drawing finds the new width
            case platform::KeyReading::resize_coming:
                // The page's terminal takes the new size once the line is off, from the rows
                // it was drawn in.
                platform::write_all(platform::standard_output, drawing.take_off());
                break;
            case platform::KeyReading::continued:
                drawing.start_again();
                break;
            case platform::KeyReading::ended:
                readable = false;
                break;
        }
    }
    if (line.state() == LineState::done) {
        out += drawing.finish();
    }
    platform::write_all(platform::standard_output, out);
    platform::end_key_reading();
}

}  // namespace varnosk::editing

// The console primitives over the active console.
#include "console/console.hpp"

#include <cassert>
#include <string>

#include "console/number_format.hpp"
#include "console/number_read.hpp"

namespace varnosk::console {

namespace {

Console* active = nullptr;

// The format without the blanks that stand before its conversion.
[[maybe_unused]] std::string_view conversion_of(std::string_view format) {
    const std::size_t start = format.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view{} : format.substr(start);
}

// The precision of a "%f", "%.2f" or "%.0f" conversion in a format.
int precision_of(std::string_view format) {
    const std::size_t start = format.find('%');
    if (start != std::string_view::npos && start + 2 < format.size() && format[start + 1] == '.') {
        return format[start + 2] - '0';
    }
    return 6;
}

}  // namespace

Console::Console(Device& device, InputSource& input, std::uint8_t initial_attribute)
    : device_(device), input_(input, [&device] { device.flush(); }),
      attribute_(static_cast<std::uint8_t>(initial_attribute & 0x7F)) {}

ActiveConsole::ActiveConsole(Console& console) : previous_(active) { active = &console; }
ActiveConsole::~ActiveConsole() { active = previous_; }

Console& active_console() {
    assert(active != nullptr);
    return *active;
}

std::string text_mode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

void say(std::string_view format) {
    Console& console = active_console();
    console.device().put_text(format, console.attribute());
}

void say(std::string_view format, std::int16_t value) {
    Console& console = active_console();
    console.device().put_text(substitute(format, format_integer(value)), console.attribute());
}

void say(std::string_view format, numeric::Real32 value) {
    Console& console = active_console();
    const std::string text = substitute(format, format_fixed(value.widened(), precision_of(format)));
    console.device().put_text(text, console.attribute());
}

int ask(std::string_view format, numeric::Real32& target) {
    assert(conversion_of(format) == "%f");
    (void)format;
    InputBuffer& input = active_console().input();
    skip_white_space(input);
    return read_real32(input, target);
}

int ask(std::string_view format, std::int16_t& target) {
    assert(conversion_of(format) == "%d");
    (void)format;
    InputBuffer& input = active_console().input();
    skip_white_space(input);
    return read_int16(input, target);
}

void set_colour(std::int16_t value) {
    Console& console = active_console();
    const auto colour = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) & 0x8F);
    console.set_attribute(static_cast<std::uint8_t>((console.attribute() & 0x70) | colour));
}

void clear_screen() {
    Console& console = active_console();
    console.device().clear(console.attribute());
}

void write_stdout(std::string_view format) {
    active_console().device().standard_output(text_mode(format));
}

void write_stderr(std::string_view text) {
    Device& device = active_console().device();
    device.flush();
    device.standard_error(text_mode(text));
}

}  // namespace varnosk::console

// Terminal mode.
#include "console/terminal_device.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "console/plain_device.hpp"

namespace varnosk::console {

namespace {

constexpr int standard_output_descriptor = 1;
constexpr int standard_error_descriptor = 2;
constexpr char reset_sequence[] = "\x1b[0m";
constexpr std::array<int, 3> ending_signals = {SIGINT, SIGTERM, SIGHUP};

// Colour numbers 0 to 7 in SGR order: black, blue, green, cyan, red, magenta, brown, light grey.
constexpr std::array<int, 8> sgr_foreground = {30, 34, 32, 36, 31, 35, 33, 37};

extern "C" void reset_and_reraise(int signal_number) {
    // Only async-signal-safe calls here; a failed write is ignored, the run is ending anyway.
    [[maybe_unused]] const ssize_t ignored =
        ::write(standard_output_descriptor, reset_sequence, sizeof reset_sequence - 1);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

std::string sgr_for_attribute(std::uint8_t attribute) {
    const int colour = attribute & 0x0F;
    const int code = sgr_foreground[static_cast<std::size_t>(colour & 0x07)] + (colour >= 8 ? 60 : 0);
    std::string sequence = "\x1b[0;";
    if ((attribute & 0x80) != 0) {
        sequence += "5;";
    }
    sequence += std::to_string(code);
    sequence += 'm';
    return sequence;
}

TerminalDevice::TerminalDevice() {
    for (const int signal_number : ending_signals) {
        std::signal(signal_number, reset_and_reraise);
    }
}

TerminalDevice::~TerminalDevice() {
    for (const int signal_number : ending_signals) {
        std::signal(signal_number, SIG_DFL);
    }
}

void TerminalDevice::select_attribute(std::uint8_t attribute) {
    if (shown_attribute_ != attribute) {
        pending_ += sgr_for_attribute(attribute);
        shown_attribute_ = attribute;
    }
}

void TerminalDevice::put_text(std::string_view text, std::uint8_t attribute) {
    select_attribute(attribute);
    pending_ += text;
    flush();
}

void TerminalDevice::clear(std::uint8_t attribute) {
    select_attribute(attribute);
    pending_ += "\x1b[2J\x1b[H";
    flush();
}

void TerminalDevice::standard_output(std::string_view bytes) {
    pending_ += bytes;
    flush();
}

void TerminalDevice::standard_error(std::string_view bytes) {
    flush();
    write_all(standard_error_descriptor, bytes);
}

void TerminalDevice::flush() {
    write_all(standard_output_descriptor, pending_);
    pending_.clear();
}

void TerminalDevice::finish() {
    pending_ += reset_sequence;
    shown_attribute_ = -1;
    flush();
}

}  // namespace varnosk::console

// Terminal mode.
#include "console/terminal_device.hpp"

#include <csignal>

#include "console/colours.hpp"
#include "platform/platform.hpp"

namespace varnosk::console {

namespace {

constexpr char reset_sequence[] = "\x1b[0m";

// Where the signal handler writes the reset and how much of it (none without colours).
volatile std::sig_atomic_t reset_descriptor = 1;
// The terminating null is left out, so four bytes go to the terminal.
volatile std::sig_atomic_t reset_length = sizeof reset_sequence - 1;

void write_reset() {
    // Called from a signal handler. A failed write is ignored: the run is ending anyway.
    if (reset_length > 0) {
        static_cast<void>(platform::write_all(
            reset_descriptor,
            std::string_view(reset_sequence, static_cast<std::size_t>(reset_length))));
    }
}

}  // namespace

// The leading 0 drops the earlier colour and blink, so each sequence stands alone. Bits 4 to 6 are
// ignored: 0x9C gives colour 12, hence "5;" for blink and entry 4 of sgr_foreground plus 60.
std::string sgr_for_attribute(std::uint8_t attribute) {
    const int colour = attribute & 0x0F;
    const int code =
        sgr_foreground[static_cast<std::size_t>(colour & 0x07)] + (colour >= 8 ? 60 : 0);
    std::string sequence = "\x1b[0;";
    if ((attribute & 0x80) != 0) {
        sequence += "5;";
    }
    sequence += std::to_string(code);
    sequence += 'm';
    return sequence;
}

TerminalDevice::TerminalDevice(int output_descriptor, int error_descriptor, Escapes escapes)
    : output_(output_descriptor, Stream::standard_output),
      error_(error_descriptor, Stream::standard_error),
      escapes_(escapes) {
    // Both values are set before the action is installed, so a signal arriving right after it
    // finds this device's descriptor and length.
    reset_descriptor = output_descriptor;
    reset_length = escapes == Escapes::all ? sizeof reset_sequence - 1 : 0;
    platform::install_ending_signal_action(write_reset, false);
}

TerminalDevice::~TerminalDevice() {
    // After finish the attribute is -1, so the reset is not written a second time.
    if (shown_attribute_ != -1) {
        try {
            finish();
        } catch (const WriteFailure&) {  // a destructor does not throw; the run is ending
        }
    }
    platform::remove_ending_signal_action(write_reset);
}

void TerminalDevice::select_attribute(std::uint8_t attribute) {
    if (shown_attribute_ != attribute) {
        if (escapes_ == Escapes::all) {
            pending_ += sgr_for_attribute(attribute);
        }
        // Kept even when no colour is sent, since the destructor decides by it whether to call
        // finish.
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
    if (escapes_ != Escapes::none) {
        pending_ += "\x1b[2J\x1b[H";
    }
    flush();
}

void TerminalDevice::standard_output(std::string_view bytes) {
    pending_ += bytes;
    flush();
}

void TerminalDevice::standard_error(std::string_view bytes) {
    flush();
    error_.write(bytes);
}

// When the write throws, pending_ keeps its text; the failed stream ignores it on the next flush,
// which then clears it.
void TerminalDevice::flush() {
    output_.write(pending_);
    pending_.clear();
}

void TerminalDevice::finish() {
    if (escapes_ == Escapes::all) {
        pending_ += reset_sequence;
    }
    // Set before the flush, which may throw, so the destructor does not finish again; a later
    // put_text selects its colour anew.
    shown_attribute_ = -1;
    flush();
}

}  // namespace varnosk::console

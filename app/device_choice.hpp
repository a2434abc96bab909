// The console of a real run: which device shows it, and where its standard input comes from.
#pragma once

#include <memory>

#include "app/announcing_device.hpp"
#include "console/console.hpp"
#include "console/plain_device.hpp"
#include "console/terminal_device.hpp"
#include "editing/line_editor.hpp"

namespace varnosk::app {

/// The escape sequences that the conventions of the environment allow a terminal: none when
/// TERM is unset or "dumb", no colour when NO_COLOR is set and not empty, else all. Each
/// argument is the variable's value, or null when it is unset.
console::Escapes escapes_for(const char* no_color, const char* term);

/// Terminal mode when the output descriptor is a terminal, with the escapes that NO_COLOR and
/// TERM allow; plain mode otherwise.
std::unique_ptr<console::Device> device_for(int output_descriptor, int error_descriptor);

/// The device for standard output and standard error, and standard input: through the line
/// editor, with the earlier answers, when a person is at the terminal (both standard input and
/// standard output are one, and the port has a front end for it), else as it comes. The results of
/// each pass are told to the page, where there is one (page_listener).
class ProcessConsole {
  public:
    ProcessConsole();
    ProcessConsole(const ProcessConsole&) = delete;
    ProcessConsole& operator=(const ProcessConsole&) = delete;

    [[nodiscard]] console::Device& device() { return announcing_; }
    [[nodiscard]] console::InputSource& input() {
        return editor_ ? static_cast<console::InputSource&>(*editor_) : descriptor_input_;
    }

  private:
    // The editor goes first at the end: it puts the terminal's settings back before the device
    // resets the colours.
    std::unique_ptr<console::Device> device_;
    std::unique_ptr<PassListener> listener_;
    AnnouncingDevice announcing_;
    console::DescriptorInput descriptor_input_;
    std::unique_ptr<editing::LineEditor> editor_;
};

}  // namespace varnosk::app

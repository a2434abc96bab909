// Terminal mode: the console is the terminal on standard output, driven by ECMA-48 sequences.
#pragma once

#include <string>

#include "console/console.hpp"
#include "console/plain_device.hpp"

namespace varnosk::console {

/// The escape sequences a terminal is sent.
enum class Escapes {
    all,         ///< colours, the clearing at the end and the reset of the attributes
    clear_only,  ///< no colour (NO_COLOR): only the clearing at the end
    none,        ///< a terminal that takes none (TERM unset or "dumb"): plain text
};

/// The terminal does the cells, wrapping and scrolling, and the echo of typed input (its own
/// line mode, or the line editor when one reads the answers); this device adds the colours, the
/// clearing and the reset at the end.
///
/// Sequences sent:
///   SGR (Select Graphic Rendition)  ESC [ 0 ; Fg m       foreground of the attribute
///                                   ESC [ 0 ; 5 ; Fg m   the same with the blink bit set
///   SGR reset                       ESC [ 0 m            at the end of the run, and when
///                                                        SIGINT, SIGTERM or SIGHUP ends it
///   ED  (Erase Display)             ESC [ 2 J            clear_screen, in the current attribute
///   CUP (Cursor Position)           ESC [ H              clear_screen, cursor to the top-left
///
/// Fg is 30 + the colour's ANSI number for colours 0 to 7 and 90 + it for 8 to 15. The
/// background is never set: "0" leaves the terminal's own. Nothing is held back: every say,
/// every byte of standard output and the clearing go out at once.
///
/// Without colours (Escapes::clear_only) no SGR sequence is sent, the reset included; with
/// Escapes::none not even the clearing. The dialogue and the signal handling stay the same.
class TerminalDevice : public Device {
  public:
    /// Installs the handlers that reset the attributes when SIGINT, SIGTERM or SIGHUP ends the
    /// run; a signal that was ignored stays ignored.
    explicit TerminalDevice(int output_descriptor = platform::standard_output,
                            int error_descriptor = platform::standard_error,
                            Escapes escapes = Escapes::all);
    /// Resets the attributes if the run did not finish, and puts back the signal handlers found.
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    void put_text(std::string_view text, std::uint8_t attribute) override;
    void clear(std::uint8_t attribute) override;
    void standard_output(std::string_view bytes) override;
    void standard_error(std::string_view bytes) override;
    void flush() override;
    void finish() override;

  private:
    void select_attribute(std::uint8_t attribute);

    StreamOutput output_;
    StreamOutput error_;
    Escapes escapes_;
    std::string pending_;
    int shown_attribute_ = -1;  // what the terminal shows; -1 its own colours
};

/// The SGR sequence for an attribute's foreground and blink bit.
std::string sgr_for_attribute(std::uint8_t attribute);

}  // namespace varnosk::console

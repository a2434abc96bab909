// The console primitives (say, ask, set_colour, clear_screen, write_stdout) and the console state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "console/input_buffer.hpp"
#include "console/number_read.hpp"
#include "numeric/extended.hpp"
#include "numeric/math_functions.hpp"

namespace varnosk::console {

/// The two output streams of the process.
enum class Stream { standard_output, standard_error };

/// A write to standard output or standard error failed (a full disk, a closed descriptor):
/// thrown by the device, it ends the run, whose exit status then tells the failure.
class WriteFailure : public std::exception {
  public:
    WriteFailure(Stream stream, int error_number) : stream_(stream), error_number_(error_number) {}
    [[nodiscard]] Stream stream() const { return stream_; }
    [[nodiscard]] int error_number() const { return error_number_; }
    [[nodiscard]] const char* what() const noexcept override { return "write failed"; }

  private:
    Stream stream_;
    int error_number_;
};

/// Where the console's output goes: a terminal, a plain stream, a virtual screen or a capture.
class Device {
  public:
    virtual ~Device() = default;
    /// Formatted text of one say, in the attribute current when it was said.
    virtual void put_text(std::string_view text, std::uint8_t attribute) = 0;
    /// Blanks the window in the attribute and puts the cursor in its top-left corner.
    virtual void clear(std::uint8_t attribute) = 0;
    /// Bytes written through the standard output stream (line ends already "\r\n").
    virtual void standard_output(std::string_view bytes) = 0;
    /// Bytes written to standard error (line ends already "\r\n").
    virtual void standard_error(std::string_view bytes) = 0;
    /// Sends out what the device holds back; called before standard input is read.
    virtual void flush() {}
    /// The normal end of the run: everything still held goes out.
    virtual void finish() {}
    /// A line taken from standard input as it was typed, "\n" included, for a device that
    /// shows the keyboard's echo (KeyboardInput calls it); a terminal echoes by itself.
    virtual void echo_input(std::string_view /*line*/) {}
};

/// The console state of a run: its device, its attribute and its standard input.
class Console {
  public:
    /// The attribute starts as light grey on black with the blink bit clear.
    Console(Device& device, InputSource& input, std::uint8_t initial_attribute = 0x07);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    [[nodiscard]] Device& device() { return device_; }
    [[nodiscard]] InputBuffer& input() { return input_; }
    [[nodiscard]] std::uint8_t attribute() const { return attribute_; }
    void set_attribute(std::uint8_t attribute) { attribute_ = attribute; }

  private:
    Device& device_;
    InputBuffer input_;
    std::uint8_t attribute_;
};

/// Makes a console the one that the primitives use, for the lifetime of this object.
class ActiveConsole {
  public:
    explicit ActiveConsole(Console& console);
    ~ActiveConsole();
    ActiveConsole(const ActiveConsole&) = delete;
    ActiveConsole& operator=(const ActiveConsole&) = delete;

  private:
    Console* previous_;
    numeric::MathErrorReporter previous_reporter_;
};

/// The console that the primitives use; one must be active.
Console& active_console();

/// Writes a format without conversions at the cursor in the current attribute.
void say(std::string_view format);
/// Writes a format with one "%d" conversion.
void say(std::string_view format, std::int16_t value);
/// Writes a format with one "%f", "%.2f" or "%.0f" conversion of the value widened exactly.
void say(std::string_view format, numeric::Real32 value);

/// Reads the answer to a question: one number by the format's "%f" (optionally after blanks)
/// into a stored real. The question is the prompt's line as said, without its outer blanks;
/// a line editor files the answer under it.
ReadResult ask(std::string_view question, std::string_view format, numeric::Real32& target);
/// The same by "%d" into a 16-bit field.
ReadResult ask(std::string_view question, std::string_view format, std::int16_t& target);

/// Foreground and blink from the value, background kept: (attr & 0x70) | (value & 0x8F).
void set_colour(std::int16_t value);
/// Blanks the screen in the current attribute, cursor to the top-left corner.
void clear_screen();
/// Formats like say and writes to the standard output stream ("\n" becomes "\r\n").
void write_stdout(std::string_view format);
/// Writes to standard error in text mode ("\n" becomes "\r\n"), after the console's own output.
void write_stderr(std::string_view text);

/// A stream's text-mode form of a text: every "\n" written as "\r\n".
std::string text_mode(std::string_view text);

}  // namespace varnosk::console

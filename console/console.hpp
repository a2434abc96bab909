// The console primitives (say, ask, set_colour, clear_screen, write_stdout) and the console state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <type_traits>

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

/// A field of a pass's record. The stages name their fields (as an enumeration of this type);
/// the console hands them on to the device without knowing them.
using FieldId = std::uint8_t;

/// One value of a pass, handed to a device that takes values: an answer as a read stored it
/// (or as its field kept it when nothing was read), a result with the digits that the
/// transcript prints, or a name.
struct FieldValue {
    enum class Kind : std::uint8_t {
        real_answer,     ///< real: the stored value
        integer_answer,  ///< integer: the stored value
        printed,         ///< text: the digits as printed ("%f", "%.2f", "%.0f", "%d")
        name,            ///< text: a word, not a number
    };
    FieldId field;
    Kind kind;
    numeric::Real32 real{};
    std::int16_t integer = 0;
    std::string_view text;
};

/// A question of the dialogue, said and asked from this one constant: its line as said, the
/// key under which the history files its answers (the line without its outer blanks and its
/// line end), and the fields of its answers in the order in which they are read.
struct Question {
    static constexpr std::size_t most_answers = 3;

    template <typename... Fields>
    requires(sizeof...(Fields) <= most_answers &&
             (std::is_enum_v<Fields> &&
              ...)) constexpr explicit Question(std::string_view said_line, Fields... answer_fields)
        : line(said_line),
          key(key_of(said_line)),
          fields{static_cast<FieldId>(answer_fields)...},
          answer_count(sizeof...(Fields)) {}

    std::string_view line;
    std::string_view key;
    std::array<FieldId, most_answers> fields;
    std::size_t answer_count;

  private:
    static constexpr std::string_view key_of(std::string_view said) {
        const std::size_t first = said.find_first_not_of(" ");
        const std::size_t last = said.find_last_not_of(" \r\n");
        return said.substr(first, last + 1 - first);
    }
};

/// A result that a stage prints, said from this one constant: its format with one conversion
/// ("%d", "%f", "%.2f" or "%.0f") and its field. Where the conversion stands and its precision
/// are found once, when the constant is made.
struct Result {
    template <typename Field>
    requires std::is_enum_v<Field>
    constexpr Result(std::string_view format, Field result_field)
        : before(format.substr(0, format.find('%'))),
          after(format.substr(conversion_end(format))),
          precision(precision_in(format)),
          field(static_cast<FieldId>(result_field)) {}

    std::string_view before;  ///< the text before the conversion
    std::string_view after;   ///< the text after it
    int precision;            ///< 6, 2 or 0 for "%f", "%.2f", "%.0f"
    FieldId field;

  private:
    static constexpr std::size_t conversion_end(std::string_view format) {
        std::size_t end = format.find('%') + 1;
        while (end < format.size() &&
               (format[end] == '.' || (format[end] >= '0' && format[end] <= '9'))) {
            ++end;
        }
        return end + 1;
    }
    static constexpr int precision_in(std::string_view format) {
        const std::size_t at = format.find('%') + 1;
        return format[at] == '.' ? format[at + 1] - '0' : 6;
    }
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
    /// Whether the device takes the values of a pass (put_value, begin_pass, end_pass) in place
    /// of the dialogue's text: say then hands it no text. Asked once, when a console is made
    /// with it.
    [[nodiscard]] virtual bool keeps_values() const { return false; }
    /// Whether the device takes the values of a pass as well as the dialogue's text, which it
    /// is handed first. Asked once, when a console is made with it.
    [[nodiscard]] virtual bool watches_values() const { return false; }
    /// A value of the pass: an answer stored, a result printed, a name.
    virtual void put_value(const FieldValue& /*value*/) {}
    /// A pass of the dialogue begins: its first question is next.
    virtual void begin_pass() {}
    /// The pass has reached its end, by its last result or by a fault: the do-again question
    /// is next.
    virtual void end_pass() {}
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
    /// The device's keeps_values, asked once.
    [[nodiscard]] bool keeps_values() const { return keeps_values_; }
    /// Whether the device takes the values of a pass: it keeps them or watches them.
    [[nodiscard]] bool takes_values() const { return takes_values_; }

  private:
    Device& device_;
    bool keeps_values_;
    bool takes_values_;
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

/// Says a result: the number as its format converts it; a device that takes values gets it
/// with its field and the digits printed.
void say(const Result& result, std::int16_t value);
void say(const Result& result, numeric::Real32 value);

/// Says the line of a question.
inline void say(const Question& question) {
    say(question.line);
}

/// Hands a result that the transcript does not show to a device that takes values, with the
/// digits of "%f".
void keep_result(numeric::Real32 value, FieldId field);
/// Hands a name (a word, not a number) to a device that takes values.
void keep_name(std::string_view name, FieldId field);

template <typename Field>
requires std::is_enum_v<Field>
void keep(numeric::Real32 value, Field field) {
    keep_result(value, static_cast<FieldId>(field));
}
template <typename Field>
requires std::is_enum_v<Field>
void keep(std::string_view name, Field field) {
    keep_name(name, static_cast<FieldId>(field));
}

/// A pass begins, and ends: a device that keeps values makes one record of each, one that
/// watches them is told.
void begin_pass();
void end_pass();

/// Reads answer number `answer` of a question: one number by "%f" (after optional white space)
/// into a stored real. A line editor files the line under the question's key. The value that
/// the field then holds, stored or kept, goes to a device that takes values; a read that
/// faults hands none, and neither does an answer of a question without fields.
ReadResult ask_answer(const Question& question, std::size_t answer, numeric::Real32& target);
/// The same by "%d" into a 16-bit field.
ReadResult ask_answer(const Question& question, std::size_t answer, std::int16_t& target);

/// Reads every answer of a question, one read each, into its targets in order (a question
/// without fields has one answer); the result is that of the last read.
template <typename... Targets>
ReadResult ask(const Question& question, Targets&... targets) {
    static_assert(sizeof...(Targets) >= 1 && sizeof...(Targets) <= Question::most_answers);
    std::size_t answer = 0;
    ReadResult result = ReadResult::nothing;
    ((result = ask_answer(question, answer++, targets)), ...);
    return result;
}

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

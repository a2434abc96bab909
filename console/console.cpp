// The console primitives over the active console.
#include "console/console.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <string>

#include "console/number_format.hpp"
#include "console/number_read.hpp"
#include "numeric/math_functions.hpp"

namespace varnosk::console {

namespace {

// Routes the program's text, results, questions and colours to whichever console is active,
// through free functions that take no console argument. An ActiveConsole must be alive before they
// are called; it sets this pointer and puts the earlier one back when it ends. Text goes to the
// device with the current attribute, while numbered fields go to it as values if it takes them. A
// device that keeps values gets results without their surrounding text; one that merely watches
// gets both. Answers come from the console's input buffer and are reported to the device the same
// way.
Console* active = nullptr;

// Puts the text before a conversion, the number's text and the text after it, as one say.
void put_converted(Console& console, std::string_view before, std::string_view number,
                   std::string_view after) {
    // Up to 256 characters are joined on the stack; 257 or more go through a string. Either way
    // the device gets a single put_text call.
    std::array<char, 256> local;
    const std::size_t size = before.size() + number.size() + after.size();
    if (size > local.size()) {
        std::string text;
        text.reserve(size);
        text.append(before).append(number).append(after);
        console.device().put_text(text, console.attribute());
        return;
    }
    char* end = std::copy(before.begin(), before.end(), local.data());
    end = std::copy(number.begin(), number.end(), end);
    std::copy(after.begin(), after.end(), end);
    console.device().put_text(std::string_view(local.data(), size), console.attribute());
}

// The same with the format's one conversion.
void say_converted(Console& console, std::string_view format, std::string_view number) {
    // The characters from span.begin up to span.end are replaced by the number; the rest of the
    // format is passed on unchanged.
    const ConversionSpan span = find_conversion(format);
    put_converted(console, format.substr(0, span.begin), number, format.substr(span.end));
}

}  // namespace

// The device's answers about values are read once here and stay fixed. keeps_values_ must be
// declared before takes_values_, which is computed from it. The flush callback holds a reference
// to the device, so the device must outlive the input buffer. The mask clears the blink bit: 0x87
// starts as 0x07.
Console::Console(Device& device, InputSource& input, std::uint8_t initial_attribute)
    : device_(device),
      keeps_values_(device.keeps_values()),
      takes_values_(keeps_values_ || device.watches_values()),
      input_(input, [&device] { device.flush(); }),
      attribute_(static_cast<std::uint8_t>(initial_attribute & 0x7F)) {}

// The square root's report goes to standard error after the console's own output.
ActiveConsole::ActiveConsole(Console& console)
    : previous_(active), previous_reporter_(numeric::set_math_error_reporter(write_stderr)) {
    // The initialisers have already saved the old pointer and reporter by now. The console is not
    // owned and must outlive this object.
    active = &console;
}
// Guards must end in the reverse order of their making: with B made inside A, ending B brings back
// A's console and reporter.
ActiveConsole::~ActiveConsole() {
    active = previous_;
    numeric::set_math_error_reporter(previous_reporter_);
}

Console& active_console() {
    // The check exists only in builds without NDEBUG, so having an active console is the caller's
    // duty.
    assert(active != nullptr);
    return *active;
}

std::string text_mode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        // A line feed gains a carriage return before it, so "a\nb" grows from three characters to
        // four. Text that already has "\r\n" would come out with two carriage returns.
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// No conversion is looked for here: a percent sign reaches the device as it stands.
void say(std::string_view format) {
    Console& console = active_console();
    if (!console.keeps_values()) {
        console.device().put_text(format, console.attribute());
    }
}

// Hands on no field value; a number that the device should receive as a field goes through the
// Result forms.
void say(std::string_view format, std::int16_t value) {
    say_converted(active_console(), format, integer_text(value).view());
}

void say(std::string_view format, numeric::Real32 value) {
    say_converted(active_console(), format,
                  fixed_text(value.widened(), precision_of(format)).view());
}

void say(const Result& result, std::int16_t value) {
    Console& console = active_console();
    const NumberText digits = integer_text(value);
    if (!console.keeps_values()) {
        put_converted(console, result.before, digits.view(), result.after);
    }
    if (console.takes_values()) {
        // The digits are made once, so the shown text and the reported value agree. They are
        // viewed in a local, so a device that wants them after the call needs its own copy.
        console.device().put_value(
            {result.field, FieldValue::Kind::printed, {}, value, digits.view()});
    }
}

void say(const Result& result, numeric::Real32 value) {
    Console& console = active_console();
    const NumberText digits = fixed_text(value.widened(), result.precision);
    if (!console.keeps_values()) {
        put_converted(console, result.before, digits.view(), result.after);
    }
    if (console.takes_values()) {
        console.device().put_value(
            {result.field, FieldValue::Kind::printed, value, 0, digits.view()});
    }
}

void keep_result(numeric::Real32 value, FieldId field) {
    Console& console = active_console();
    if (console.takes_values()) {
        // Nothing is printed here; the text carries six decimals because no format supplies a
        // precision.
        const NumberText digits = fixed_text(value.widened(), 6);
        console.device().put_value({field, FieldValue::Kind::printed, value, 0, digits.view()});
    }
}

void keep_name(std::string_view name, FieldId field) {
    Console& console = active_console();
    if (console.takes_values()) {
        console.device().put_value({field, FieldValue::Kind::name, {}, 0, name});
    }
}

void begin_pass() {
    Console& console = active_console();
    if (console.takes_values()) {
        console.device().begin_pass();
    }
}

void end_pass() {
    Console& console = active_console();
    if (console.takes_values()) {
        console.device().end_pass();
    }
}

ReadResult ask_answer(const Question& question, std::size_t answer, numeric::Real32& target) {
    Console& console = active_console();
    InputBuffer& input = console.input();
    // The key is set before white space is skipped, because the skipping may already draw on input
    // that belongs to this question.
    input.set_question(question.key);
    skip_white_space(input);
    // A read that faults throws here, before its field is handed on.
    const ReadResult result = read_real32(input, target);
    // The bound guards the fields array: with answer_count 1, answer 1 is still read into target
    // but not reported. The report does not depend on the returned result, so it carries whatever
    // the read left in target.
    if (answer < question.answer_count && console.takes_values()) {
        console.device().put_value(
            {question.fields[answer], FieldValue::Kind::real_answer, target, 0, {}});
    }
    return result;
}

ReadResult ask_answer(const Question& question, std::size_t answer, std::int16_t& target) {
    Console& console = active_console();
    InputBuffer& input = console.input();
    input.set_question(question.key);
    skip_white_space(input);
    const ReadResult result = read_int16(input, target);
    if (answer < question.answer_count && console.takes_values()) {
        console.device().put_value(
            {question.fields[answer], FieldValue::Kind::integer_answer, {}, target, {}});
    }
    return result;
}

void set_colour(std::int16_t value) {
    Console& console = active_console();
    // Keeps the four colour bits and blink, and the next line keeps the background bits 0x70. With
    // attribute 0x17, value 12 gives 0x1C and 0x84 gives 0x94.
    const auto colour = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) & 0x8F);
    console.set_attribute(static_cast<std::uint8_t>((console.attribute() & 0x70) | colour));
}

void clear_screen() {
    Console& console = active_console();
    // The clearing uses the current attribute, so a set_colour meant to affect it must come first.
    console.device().clear(console.attribute());
}

void write_stdout(std::string_view format) {
    active_console().device().standard_output(text_mode(format));
}

void write_stderr(std::string_view text) {
    Device& device = active_console().device();
    // Pending console output goes out first, so that the error text follows what was said before
    // it.
    device.flush();
    device.standard_error(text_mode(text));
}

}  // namespace varnosk::console

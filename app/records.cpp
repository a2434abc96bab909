// Records for scripts.
#include "app/records.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/exit_status.hpp"
#include "console/number_format.hpp"
#include "console/number_read.hpp"
#include "console/plain_device.hpp"
#include "numeric/faults.hpp"
#include "platform/platform.hpp"

namespace varnosk::app {

namespace {

using console::fixed_text;
using console::integer_text;
using numeric::Real32;

constexpr std::array<std::string_view, record_field_count> field_names = {
    "pass",
    "local_hours",
    "local_minutes",
    "zone_hours",
    "ut_whole_hours",
    "ut_whole_minutes",
    "year",
    "month",
    "day",
    "julian_day",
    "days_since_epoch",
    "gst_hours",
    "longitude_degrees",
    "lst_hours",
    "mode_choice",
    "planet_choice",
    "planet",
    "ra_hours",
    "ra_minutes",
    "ra_seconds",
    "dec_degrees",
    "dec_minutes",
    "dec_seconds",
    "ra_decimal_hours",
    "dec_decimal_degrees",
    "latitude_degrees",
    "altitude_degrees",
    "azimuth_degrees",
    "fault",
};

// What a line of the dialogue tells about the record. Every text said inside a pass that is
// not in the table is a printed number.
enum class LabelKind {
    question,        // its answers are read next
    number_follows,  // the next number printed is its field
    number_before,   // the number printed just before is its field
    menu_item,       // "(N)= name": the name of planet N
    end_of_pass,     // the do-again question
    ignore,
};

struct Label {
    std::string_view text;
    LabelKind kind;
    RecordQuestion question = RecordQuestion::none;
    RecordField field = RecordField::pass;
    int planet = 0;
};

using enum LabelKind;
using Q = RecordQuestion;
using F = RecordField;

// The dialogue's lines, as its stages say them.
constexpr std::array labels = {
    Label{                                         "enter local time in hours,mins\r\n",       question,Q::local_time},
    Label{                                               "enter time zone in hours\r\n",       question,       Q::zone},
    Label{                                                                 " hours\r\n",  number_before,       Q::none, F::ut_whole_hours},
    Label{                                                               " minutes\r\n",  number_before,       Q::none, F::ut_whole_minutes},
    Label{                                                             "enter year\r\n",       question,       Q::year},
    Label{                                                            "enter month\r\n",       question,      Q::month},
    Label{                                                              "enter day\r\n",       question,        Q::day},
    Label{                                                 "     the julian day is\r\n", number_follows,       Q::none, F::julian_day},
    Label{                                           "     days since epoch 90 are\r\n", number_follows,       Q::none, F::days_since_epoch},
    Label{                                    "     the greenwich sidereal time is\r\n", number_follows,       Q::none, F::gst_hours},
    Label{                                                   "     enter longitude\r\n",       question,  Q::longitude},
    Label{                                       "      the local sidereal time is\r\n", number_follows,       Q::none, F::lst_hours},
    Label{"     do you want (1)= ra/dec for a planet or (2)=altaz for known ra/dec\r\n",       question,
          Q::mode},
    Label{                                                   "     choose a planet\r\n",       question,     Q::planet},
    Label{                                                      "     (1)= mercury\r\n",      menu_item,       Q::none, F::pass, 1},
    Label{                                                        "     (2)= venus\r\n",      menu_item,       Q::none, F::pass, 2},
    Label{                                                         "     (3)= mars\r\n",      menu_item,       Q::none, F::pass, 3},
    Label{                                                      "     (4)= jupiter\r\n",      menu_item,       Q::none, F::pass, 4},
    Label{                                                       "     (5)= saturn\r\n",      menu_item,       Q::none, F::pass, 5},
    Label{                                                         "     the ra is\r\n", number_follows,       Q::none, F::ra_decimal_hours},
    Label{                                                      "     the decl. is\r\n", number_follows,       Q::none, F::dec_decimal_degrees},
    Label{                                     "     input r.a. in hours mins secs\r\n",       question,         Q::ra},
    Label{                                   "     -------------------------------\r\n",         ignore              },
    Label{                                         "     input decl.in deg min sec\r\n",       question,        Q::dec},
    Label{                                       "     ---------------------------\r\n",         ignore              },
    Label{                                                    "     input latitude\r\n",       question,   Q::latitude},
    Label{                                                  "      the altitude is\r\n", number_follows,       Q::none, F::altitude_degrees},
    Label{                                                   "      the azimuth is\r\n", number_follows,       Q::none, F::azimuth_degrees},
    Label{                                                "      do again? 1=y 2=n\r\n",    end_of_pass              },
};

// The labels by the length of their text, the only search per text said.
constexpr std::size_t longest_label = 80;
struct LabelsByLength {
    std::array<std::array<std::uint8_t, 4>, longest_label + 1> rows{};
    std::array<std::uint8_t, longest_label + 1> counts{};
};

constexpr LabelsByLength labels_by_length = [] {
    LabelsByLength index;
    for (std::size_t at = 0; at < labels.size(); ++at) {
        const std::size_t size = labels[at].text.size();
        index.rows[size][index.counts[size]++] = static_cast<std::uint8_t>(at);
    }
    return index;
}();

const Label* label_of(std::string_view text) {
    // No label ends in a digit: most texts, the numbers, need no search.
    if (text.size() > longest_label ||
        (text.size() >= 3 && text[text.size() - 3] >= '0' && text[text.size() - 3] <= '9')) {
        return nullptr;
    }
    for (std::size_t k = 0; k < labels_by_length.counts[text.size()]; ++k) {
        const Label& label = labels[labels_by_length.rows[text.size()][k]];
        if (label.text == text) {
            return &label;
        }
    }
    return nullptr;
}

// A printed number without the blanks before it and the line end after it.
std::string_view number_of(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ') {
        ++begin;
    }
    std::size_t end = text.size();
    while (end > begin && (text[end - 1] == '\r' || text[end - 1] == '\n')) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool is_string_field(RecordField field) {
    return field == F::planet || field == F::fault;
}

// "+INF", "-NAN" and their kin: what the transcript prints for a number that is none.
bool is_non_finite_text(std::string_view text) {
    return text.size() == 4 && (text[0] == '+' || text[0] == '-') &&
           (text.substr(1) == "INF" || text.substr(1) == "NAN");
}

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

void append_csv_field(std::string& out, std::string_view text) {
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; })) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// The input of the program's reader, from a text.
class TextSource : public console::InputSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}
    std::size_t read_some(char* buffer, std::size_t size) override {
        const std::size_t count = std::min(size, text_.size());
        std::memcpy(buffer, text_.data(), count);
        text_.remove_prefix(count);
        return count;
    }

  private:
    std::string_view text_;
};

bool reads_back(const std::string& text, Real32 value) {
    TextSource source(text);
    console::InputBuffer input(source, [] {});
    Real32 stored;
    return console::read_real32(input, stored) == console::ReadResult::stored &&
           input.peek() == console::InputBuffer::end_of_input && stored.bits() == value.bits();
}

// A decimal d1.d2d3... times ten to the exponent.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The value rounded to nearest at that many significant digits.
Decimal decimal_of(double value, int significant_digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", significant_digits - 1, value);
    Decimal decimal;
    const char* at = text;
    if (*at == '-') {
        decimal.negative = true;
        ++at;
    }
    for (; *at != 'e'; ++at) {
        if (*at != '.') {
            decimal.digits += *at;
        }
    }
    decimal.exponent = std::atoi(at + 1);
    return decimal;
}

// One unit more in the last digit, away from zero: the reader cuts toward zero near the top
// of the range and stores zero below the smallest value, so the nearest decimal may fall short.
Decimal one_unit_further(Decimal decimal) {
    std::size_t at = decimal.digits.size();
    while (at > 0 && decimal.digits[at - 1] == '9') {
        decimal.digits[--at] = '0';
    }
    if (at == 0) {
        decimal.digits.insert(decimal.digits.begin(), '1');
        decimal.digits.pop_back();
        ++decimal.exponent;
    } else {
        ++decimal.digits[at - 1];
    }
    return decimal;
}

// The plain form from 1e-6 up to 1e21 (22, 0.5, 0.0001, 10000000000), the exponent form
// beyond (1e21, 2e-45, 3.4028235e38), as JavaScript writes its numbers.
std::string text_of(Decimal decimal) {
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0') {
        decimal.digits.pop_back();
    }
    const std::string& digits = decimal.digits;
    const int count = static_cast<int>(digits.size());
    std::string text = decimal.negative ? "-" : "";
    if (decimal.exponent < -6 || decimal.exponent >= 21) {
        text += digits.front();
        if (count > 1) {
            text += '.';
            text += digits.substr(1);
        }
        text += 'e';
        text += std::to_string(decimal.exponent);
    } else if (decimal.exponent >= 0) {
        const int whole = decimal.exponent + 1;
        text += digits.substr(0, static_cast<std::size_t>(std::min(whole, count)));
        text.append(static_cast<std::size_t>(std::max(whole - count, 0)), '0');
        if (whole < count) {
            text += '.';
            text += digits.substr(static_cast<std::size_t>(whole));
        }
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-decimal.exponent - 1), '0');
        text += digits;
    }
    return text;
}

}  // namespace

std::string_view record_field_name(RecordField field) {
    return field_names[static_cast<std::size_t>(field)];
}

std::string shortest_decimal(Real32 value) {
    if (!std::isfinite(value.value())) {
        return std::string(fixed_text(value.widened(), 0).view());
    }
    // Below 2^24 every whole number is a float of its own, so all its digits are needed: the
    // common answers (hours, years, menu numbers) need no search.
    constexpr float exact_whole_limit = 16777216.0f;
    if (const float v = value.value();
        std::fabs(v) < exact_whole_limit && v == std::trunc(v) && !(v == 0.0f && std::signbit(v))) {
        return std::to_string(static_cast<long>(v));
    }
    // Nine digits hold every 32-bit float; the limit only bounds the loop.
    constexpr int most_digits = 17;
    for (int digits = 1; digits <= most_digits; ++digits) {
        const Decimal nearest = decimal_of(value.widened(), digits);
        for (const Decimal& candidate : {nearest, one_unit_further(nearest)}) {
            if (std::string text = text_of(candidate); reads_back(text, value)) {
                return text;
            }
        }
    }
    return text_of(decimal_of(value.widened(), most_digits));
}

std::string csv_field(std::string_view text) {
    std::string field;
    append_csv_field(field, text);
    return field;
}

RecordsDevice::RecordsDevice(RecordFormat format, const state::DialogueState& state,
                             console::Device& inner)
    : format_(format), state_(state), inner_(inner) {
    if (format_ == RecordFormat::csv) {
        std::string header;
        for (std::size_t index = 0; index < record_field_count; ++index) {
            header += index == 0 ? "" : ",";
            header += field_names[index];
        }
        header += '\n';
        inner_.put_text(header, 0);
    }
}

void RecordsDevice::put_text(std::string_view text, std::uint8_t /*attribute*/) {
    const Label* label = label_of(text);
    if (label != nullptr && label->question == Q::local_time) {
        begin_pass();
    }
    if (!in_pass_) {
        return;  // the banner
    }
    if (label == nullptr) {
        take_answers();
        take_number(number_of(text));
        return;
    }
    switch (label->kind) {
        case ignore:
            return;
        case menu_item:
            // "     (5)= saturn\r\n": the name stands after "= ".
            if (std::string& name = planet_names_[static_cast<std::size_t>(label->planet)];
                name.empty()) {
                name = number_of(text.substr(text.find("= ") + 2));
            }
            return;
        case question:
            take_answers();
            if (label->question == Q::latitude && !present_[std::size_t(F::ra_decimal_hours)]) {
                // The typed position in decimal, which the transcript does not print.
                set(F::ra_decimal_hours, fixed_text(state_.ra_decimal_hours.widened(), 6).view());
                set(F::dec_decimal_degrees,
                    fixed_text(state_.dec_decimal_degrees.widened(), 6).view());
            }
            pending_question_ = label->question;
            return;
        case number_follows:
            take_answers();
            next_number_ = label->field;
            return;
        case number_before:
            take_answers();
            set(label->field, last_number_);
            return;
        case end_of_pass:
            take_answers();
            write_record();
            return;
    }
}

void RecordsDevice::clear(std::uint8_t /*attribute*/) {}

void RecordsDevice::standard_output(std::string_view /*bytes*/) {}

void RecordsDevice::standard_error(std::string_view bytes) {
    constexpr std::string_view fault_prefix = "arithmetic fault: ";
    if (in_pass_ && bytes.starts_with(fault_prefix)) {
        take_answers();
        const std::string_view words = bytes.substr(fault_prefix.size());
        for (const auto kind :
             {numeric::FaultKind::invalid_operation, numeric::FaultKind::division_by_zero,
              numeric::FaultKind::overflow}) {
            const std::string_view name = numeric::fault_kind_name(kind);
            if (words.starts_with(name)) {
                set(F::fault, name);
            }
        }
    }
    inner_.standard_error(bytes);
}

void RecordsDevice::flush() {
    inner_.flush();
}

void RecordsDevice::finish() {
    inner_.finish();
}

void RecordsDevice::begin_pass() {
    present_.fill(false);
    pending_question_ = Q::none;
    next_number_.reset();
    last_number_.clear();
    in_pass_ = true;
    ++pass_;
}

void RecordsDevice::take_answers() {
    const state::EquatorialPosition& position = state_.position;
    switch (pending_question_) {
        case Q::none:
            break;
        case Q::local_time:
            set_real(F::local_hours, state_.local_hours);
            set_real(F::local_minutes, state_.local_minutes);
            break;
        case Q::zone:
            set_integer(F::zone_hours, state_.zone_hours);
            break;
        case Q::year:
            set_real(F::year, state_.year);
            break;
        case Q::month:
            set_real(F::month, state_.month);
            break;
        case Q::day:
            set_real(F::day, state_.day);
            break;
        case Q::longitude:
            set_real(F::longitude_degrees, state_.longitude_degrees);
            break;
        case Q::mode:
            set_integer(F::mode_choice, state_.mode_choice);
            break;
        case Q::planet:
            set_integer(F::planet_choice, state_.planet_choice);
            if (state_.planet_choice > 0 &&
                static_cast<std::size_t>(state_.planet_choice) < planet_names_.size() &&
                !planet_names_[static_cast<std::size_t>(state_.planet_choice)].empty()) {
                set(F::planet, planet_names_[static_cast<std::size_t>(state_.planet_choice)]);
            }
            break;
        case Q::ra:
            set_real(F::ra_hours, position.ra_hours);
            set_real(F::ra_minutes, position.ra_minutes);
            set_real(F::ra_seconds, position.ra_seconds);
            break;
        case Q::dec:
            set_real(F::dec_degrees, position.dec_degrees);
            set_real(F::dec_minutes, position.dec_minutes);
            set_real(F::dec_seconds, position.dec_seconds);
            break;
        case Q::latitude:
            set_real(F::latitude_degrees, state_.latitude_degrees);
            break;
    }
    pending_question_ = Q::none;
}

void RecordsDevice::take_number(std::string_view text) {
    if (next_number_) {
        set(*next_number_, text);
        next_number_.reset();
    } else {
        last_number_ = text;
    }
}

void RecordsDevice::set(RecordField field, std::string_view text) {
    const auto index = static_cast<std::size_t>(field);
    values_[index].assign(text);
    present_[index] = true;
}

void RecordsDevice::set_real(RecordField field, Real32 value) {
    const auto index = static_cast<std::size_t>(field);
    if (answer_texts_[index].empty() || answer_bits_[index] != value.bits()) {
        answer_bits_[index] = value.bits();
        answer_texts_[index] = shortest_decimal(value);
    }
    set(field, answer_texts_[index]);
}

void RecordsDevice::set_integer(RecordField field, std::int16_t value) {
    const auto index = static_cast<std::size_t>(field);
    if (answer_texts_[index].empty() || answer_bits_[index] != std::uint16_t(value)) {
        answer_bits_[index] = std::uint16_t(value);
        answer_texts_[index] = integer_text(value).view();
    }
    set(field, answer_texts_[index]);
}

void RecordsDevice::write_record() {
    set(F::pass, std::to_string(pass_));
    in_pass_ = false;
    line_.clear();
    if (format_ == RecordFormat::csv) {
        for (std::size_t index = 0; index < record_field_count; ++index) {
            if (index > 0) {
                line_ += ',';
            }
            if (!present_[index]) {
                continue;
            }
            // A number never holds a comma, a quote or a line end.
            if (is_string_field(static_cast<RecordField>(index))) {
                append_csv_field(line_, values_[index]);
            } else {
                line_ += values_[index];
            }
        }
    } else {
        line_ += '{';
        for (std::size_t index = 0; index < record_field_count; ++index) {
            if (!present_[index]) {
                continue;
            }
            if (line_.size() > 1) {
                line_ += ',';
            }
            line_ += '"';
            line_ += field_names[index];  // plain words: nothing to escape
            line_ += "\":";
            const std::string& value = values_[index];
            if (is_string_field(static_cast<RecordField>(index)) || is_non_finite_text(value)) {
                append_json_string(line_, value);
            } else {
                line_ += value;
            }
        }
        line_ += '}';
    }
    line_ += '\n';
    inner_.put_text(line_, 0);
}

int run_records(RecordFormat format) {
    console::PlainDevice plain(platform::standard_output, platform::standard_error);
    // Static like the dialogue's own: zero at start, alive for the whole run.
    static state::DialogueState state;
    RecordsDevice device(format, state, plain);
    console::DescriptorInput input(platform::standard_input);
    console::Console console(device, input);
    const console::ActiveConsole active(console);
    return run_to_exit_status(state, input);
}

}  // namespace varnosk::app

// Records for scripts.
#include "app/records.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/exit_status.hpp"
#include "console/number_format.hpp"
#include "console/number_read.hpp"
#include "console/plain_device.hpp"
#include "numeric/bit_cast.hpp"
#include "numeric/faults.hpp"
#include "platform/platform.hpp"

namespace varnosk::app {

namespace {

using console::fixed_text;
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

// The dialogue's lines, as its stages say them; a pass begins with the first.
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

static_assert(labels.front().question == Q::local_time);

// A label is known by its length and its last eight characters, its last words with the line
// end, which tell every label apart (the table is checked for it when it is made): within a
// pass the dialogue says nothing but these lines and its numbers, so that one comparison
// settles each text. A number ends in a digit, or in a capital letter ("+INF", "-NAN"), and no
// label does.
constexpr std::size_t longest_label = 80;
constexpr std::size_t word_size = sizeof(std::uint64_t);

// The last eight characters as one number, in the machine's order: one load.
constexpr std::uint64_t last_word(std::string_view text) {
    std::array<char, word_size> chars{};
    std::copy_n(text.end() - word_size, word_size, chars.begin());
    return varnosk::bit_cast<std::uint64_t>(chars);
}

constexpr bool ends_like_a_number(std::string_view text) {
    const char last = text[text.size() - 3];  // before the line end
    return (last >= '0' && last <= '9') || (last >= 'A' && last <= 'Z');
}

struct LabelsByLength {
    struct Entry {
        std::uint64_t ending;
        std::uint8_t label;
    };
    std::array<std::array<Entry, 4>, longest_label + 1> rows{};
    std::array<std::uint8_t, longest_label + 1> counts{};
};

constexpr LabelsByLength labels_by_length = [] {
    LabelsByLength index;
    for (std::size_t at = 0; at < labels.size(); ++at) {
        const std::string_view text = labels[at].text;
        if (text.size() < word_size || text.size() > longest_label || ends_like_a_number(text)) {
            throw "a label has 8 to 80 characters and does not end like a number";
        }
        const std::uint64_t ending = last_word(text);
        for (std::size_t k = 0; k < index.counts[text.size()]; ++k) {
            if (index.rows[text.size()][k].ending == ending) {
                throw "two labels of one length end alike";
            }
        }
        index.rows[text.size()][index.counts[text.size()]++] = {ending,
                                                                static_cast<std::uint8_t>(at)};
    }
    return index;
}();

const Label* label_of(std::string_view text) {
    if (text.size() < word_size || text.size() > longest_label || ends_like_a_number(text)) {
        return nullptr;
    }
    const std::uint64_t ending = last_word(text);
    for (std::size_t k = 0; k < labels_by_length.counts[text.size()]; ++k) {
        if (const auto& entry = labels_by_length.rows[text.size()][k]; entry.ending == ending) {
            return &labels[entry.label];
        }
    }
    return nullptr;
}

// A printed number without the blanks before it and the line end after it.
std::string_view number_of(std::string_view text) {
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    }
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ') {
        ++begin;
    }
    return text.substr(begin);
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

// What stands before each field's value in JSON, made once: the comma or, before the pass
// number that every record starts with, the brace; the key in quotes; the colon.
const std::array<std::string, record_field_count> json_keys = [] {
    std::array<std::string, record_field_count> keys;
    for (std::size_t index = 0; index < record_field_count; ++index) {
        keys[index] = index == 0 ? "{\"" : ",\"";
        keys[index] += field_names[index];  // plain words: nothing to escape
        keys[index] += "\":";
    }
    return keys;
}();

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

bool reads_back(std::string_view text, Real32 value) {
    TextSource source(text);
    console::InputBuffer input(source, [] {});
    Real32 stored;
    return console::read_real32(input, stored) == console::ReadResult::stored &&
           input.peek() == console::InputBuffer::end_of_input && stored.bits() == value.bits();
}

// Nine digits hold every 32-bit float; the limit only bounds the search.
constexpr int most_digits = 17;

// A decimal d1.d2d3... times ten to the exponent.
struct Decimal {
    bool negative = false;
    std::array<char, most_digits> digits{};
    int count = 0;
    int exponent = 0;
};

// A float's value written out in full: every 32-bit float is a decimal of at most 112
// significant digits, so one conversion gives the digits that every rounding below needs.
struct ExactDecimal {
    static constexpr int most_significant_digits = 112;
    bool negative = false;
    std::array<char, most_significant_digits> digits{};
    int exponent = 0;
};

ExactDecimal exact_decimal_of(Real32 value) {
    // "-d.ddd…e-XX"; the widening to double is exact, and so is the C library's printing of
    // every digit asked for. Not std::to_chars: some C++ libraries have it for integers only.
    std::array<char, ExactDecimal::most_significant_digits + 16> text;
    const int length = std::snprintf(text.data(), text.size(), "%.*e",
                                     ExactDecimal::most_significant_digits - 1, value.widened());
    const char* const end = text.data() + length;
    ExactDecimal exact;
    const char* at = text.data();
    exact.negative = *at == '-';
    at += exact.negative ? 1 : 0;
    exact.digits[0] = *at;
    at += 2;  // the digit and the point
    std::copy(at, at + ExactDecimal::most_significant_digits - 1, exact.digits.begin() + 1);
    at += ExactDecimal::most_significant_digits - 1;
    std::from_chars(at + (at[1] == '+' ? 2 : 1), end, exact.exponent);
    return exact;
}

// One unit more in the last digit, away from zero: the reader cuts toward zero near the top
// of the range and stores zero below the smallest value, so the nearest decimal may fall short.
Decimal one_unit_further(Decimal decimal) {
    int at = decimal.count;
    while (at > 0 && decimal.digits[static_cast<std::size_t>(at - 1)] == '9') {
        decimal.digits[static_cast<std::size_t>(--at)] = '0';
    }
    if (at == 0) {
        decimal.digits[0] = '1';  // 99 becomes 10, one power of ten up
        ++decimal.exponent;
    } else {
        ++decimal.digits[static_cast<std::size_t>(at - 1)];
    }
    return decimal;
}

// The value rounded to nearest at that many significant digits, ties to the even digit, as
// the C library's "%.*e" rounds.
Decimal rounded(const ExactDecimal& exact, int significant_digits) {
    Decimal decimal;
    decimal.negative = exact.negative;
    decimal.count = significant_digits;
    decimal.exponent = exact.exponent;
    const auto kept = static_cast<std::size_t>(significant_digits);
    std::copy_n(exact.digits.begin(), kept, decimal.digits.begin());
    const char next = exact.digits[kept];
    const auto odd = [&] { return (exact.digits[kept - 1] - '0') % 2 == 1; };
    const auto more = [&] {
        return std::any_of(exact.digits.begin() + static_cast<std::ptrdiff_t>(kept) + 1,
                           exact.digits.end(), [](char c) { return c != '0'; });
    };
    if (next > '5' || (next == '5' && (odd() || more()))) {
        return one_unit_further(decimal);
    }
    return decimal;
}

// Whether a candidate is so far outside the values that the reader stores as the magnitude
// that reading it back can only fail: the reader rounds once to extended precision, which
// moves a value by less than 2^-40 of the float's spacing, and then to the nearest float. That
// holds well inside the range and is only worked out where the candidate's double is exact or
// one correctly rounded step (15 digits, a power of ten up to 22); elsewhere every candidate is
// read back.
bool cannot_read_back(const Decimal& candidate, float magnitude) {
    constexpr std::array<double, 23> powers_of_ten = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int exact_digits = 15;
    const int power = candidate.exponent - (candidate.count - 1);
    if (!(magnitude >= 0x1p-125f && magnitude <= 0x1p126f) || candidate.count > exact_digits ||
        std::abs(power) >= static_cast<int>(powers_of_ten.size())) {
        return false;
    }
    std::int64_t whole = 0;
    for (int k = 0; k < candidate.count; ++k) {
        whole = whole * 10 + (candidate.digits[static_cast<std::size_t>(k)] - '0');
    }
    const double scale = powers_of_ten[static_cast<std::size_t>(std::abs(power))];
    const double value =
        power >= 0 ? static_cast<double>(whole) * scale : static_cast<double>(whole) / scale;
    // The halfway points to the neighbouring floats, exact in double. The neighbours come from
    // the bits (the magnitude is a positive normal float here): the C maths library's nextafter
    // would load that library at every start.
    const auto bits = varnosk::bit_cast<std::uint32_t>(magnitude);
    const double low =
        (static_cast<double>(magnitude) + static_cast<double>(varnosk::bit_cast<float>(bits - 1))) /
        2;
    const double high =
        (static_cast<double>(magnitude) + static_cast<double>(varnosk::bit_cast<float>(bits + 1))) /
        2;
    // Far beyond the double's own error and the reader's rounding, far within the spacing.
    const double margin = (high - low) * 0x1p-20;
    return value < low - margin || value > high + margin;
}

// The plain form from 1e-6 up to 1e21 (22, 0.5, 0.0001, 10000000000), the exponent form
// beyond (1e21, 2e-45, 3.4028235e38), as JavaScript writes its numbers.
std::string text_of(const Decimal& decimal) {
    std::string_view digits(decimal.digits.data(), static_cast<std::size_t>(decimal.count));
    while (digits.size() > 1 && digits.back() == '0') {
        digits.remove_suffix(1);
    }
    const int count = static_cast<int>(digits.size());
    // At most a sign, 21 whole digits or "0." and 6 zeros, the digits, an exponent.
    std::array<char, 48> text;
    char* out = text.data();
    if (decimal.negative) {
        *out++ = '-';
    }
    const auto put = [&out](std::string_view part) {
        out = std::copy(part.begin(), part.end(), out);
    };
    if (decimal.exponent < -6 || decimal.exponent >= 21) {
        *out++ = digits.front();
        if (count > 1) {
            *out++ = '.';
            put(digits.substr(1));
        }
        *out++ = 'e';
        out = std::to_chars(out, text.data() + text.size(), decimal.exponent).ptr;
    } else if (decimal.exponent >= 0) {
        const int whole = decimal.exponent + 1;
        put(digits.substr(0, static_cast<std::size_t>(std::min(whole, count))));
        out = std::fill_n(out, std::max(whole - count, 0), '0');
        if (whole < count) {
            *out++ = '.';
            put(digits.substr(static_cast<std::size_t>(whole)));
        }
    } else {
        put("0.");
        out = std::fill_n(out, -decimal.exponent - 1, '0');
        put(digits);
    }
    return {text.data(), out};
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
    // The fewest digits first, at each count the nearest decimal and then the one beyond it;
    // the first that the program's own reader stores as the value is the answer.
    const ExactDecimal exact = exact_decimal_of(value);
    const float magnitude = std::fabs(value.value());
    for (int digits = 1; digits <= most_digits; ++digits) {
        const Decimal nearest = rounded(exact, digits);
        for (const Decimal& candidate : {nearest, one_unit_further(nearest)}) {
            if (cannot_read_back(candidate, magnitude)) {
                continue;
            }
            if (std::string text = text_of(candidate); reads_back(text, value)) {
                return text;
            }
        }
    }
    return text_of(rounded(exact, most_digits));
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
    if (!in_pass_) {
        // Between passes: the banner, or the first question of the next pass.
        if (text != labels.front().text) {
            return;
        }
        begin_pass();
    }
    const Label* label = label_of(text);
    if (label == nullptr) {
        take_answers();
        take_number(number_of(text));
        return;
    }
    // A question's answers are read after the lines of its prompt: the menu, the underline.
    if (label->kind != menu_item && label->kind != ignore) {
        take_answers();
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
            if (label->question == Q::latitude && next_field_ <= std::size_t(F::ra_decimal_hours)) {
                // The typed position in decimal, which the transcript does not print.
                set(F::ra_decimal_hours, fixed_text(state_.ra_decimal_hours.widened(), 6).view());
                set(F::dec_decimal_degrees,
                    fixed_text(state_.dec_decimal_degrees.widened(), 6).view());
            }
            pending_question_ = label->question;
            return;
        case number_follows:
            next_number_ = label->field;
            return;
        case number_before:
            set(label->field, last_number_);
            return;
        case end_of_pass:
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
    pending_question_ = Q::none;
    next_number_.reset();
    last_number_.clear();
    in_pass_ = true;
    ++pass_;
    line_size_ = 0;
    next_field_ = 0;
    std::array<char, 16> number;
    const char* const end = std::to_chars(number.data(), number.data() + number.size(), pass_).ptr;
    set(F::pass, {number.data(), static_cast<std::size_t>(end - number.data())});
}

void RecordsDevice::take_answers() {
    if (pending_question_ != Q::none) {
        take_pending_answers();
    }
}

void RecordsDevice::take_pending_answers() {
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

void RecordsDevice::grow(std::size_t size) {
    line_.resize(2 * (line_size_ + size));
}

void RecordsDevice::put(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
}

std::string_view RecordsDevice::quoted(std::string_view text) {
    quoted_.clear();
    if (format_ == RecordFormat::csv) {
        append_csv_field(quoted_, text);
    } else {
        append_json_string(quoted_, text);
    }
    return quoted_;
}

void RecordsDevice::set(RecordField field, std::string_view text) {
    const auto index = static_cast<std::size_t>(field);
    // A pass reaches its fields in the record's order, each once, so a record is written as
    // its pass goes; a field out of order would be a fault of this table, and is dropped.
    assert(index >= next_field_);
    if (index < next_field_) {
        return;
    }
    // A number never holds a comma, a quote or a line end; in JSON, one that is none is a string.
    if (is_string_field(field) || (format_ == RecordFormat::json && is_non_finite_text(text))) {
        text = quoted(text);
    }
    if (format_ == RecordFormat::csv) {
        // A comma before this field and before each one that the pass did not reach.
        const std::size_t commas =
            index == 0 ? 0 : index + 1 - std::max<std::size_t>(next_field_, 1);
        char* out = room(commas + text.size());
        if (commas == 1) {
            *out++ = ',';  // the common case, without a call
        } else {
            out = std::fill_n(out, commas, ',');
        }
        std::memcpy(out, text.data(), text.size());
    } else {
        const std::string& key = json_keys[index];
        char* const out = room(key.size() + text.size());
        std::memcpy(out, key.data(), key.size());
        std::memcpy(out + key.size(), text.data(), text.size());
    }
    next_field_ = index + 1;
}

void RecordsDevice::set_real(RecordField field, Real32 value) {
    const std::uint32_t bits = value.bits();
    // Fibonacci hashing: the top bits of the product, which every bit of the value moves.
    MemoSlot& slot = shortest_memo_[(bits * 0x9E3779B1u) >> (32 - memo_slot_bits)];
    if (slot.text.empty() || slot.bits != bits) {
        slot.bits = bits;
        slot.text = shortest_decimal(value);
    }
    set(field, slot.text);
}

void RecordsDevice::set_integer(RecordField field, std::int16_t value) {
    std::array<char, 8> text;  // "%d" of a 16-bit value
    const char* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    set(field, {text.data(), static_cast<std::size_t>(end - text.data())});
}

void RecordsDevice::write_record() {
    in_pass_ = false;
    if (format_ == RecordFormat::csv) {
        for (std::size_t at = next_field_; at < record_field_count; ++at) {
            put(",");  // the fields not reached
        }
    } else {
        put("}");
    }
    put("\n");
    // The plain device holds it with the records before it until the next read of the input.
    inner_.put_text({line_.data(), line_size_}, 0);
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

// Records for scripts.
#include "app/records.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/exit_status.hpp"
#include "console/number_format.hpp"
#include "console/number_read.hpp"
#include "console/plain_device.hpp"
#include "platform/platform.hpp"

namespace varnosk::app {

namespace {

using console::FieldValue;
using numeric::Real32;
using state::Field;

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
// Each in a room of a fixed size, which is copied whole without asking how much of it is used.
struct JsonKey {
    std::array<char, 32> chars{};
    std::size_t size = 0;
};
constexpr std::array<JsonKey, state::field_count> json_keys = [] {
    std::array<JsonKey, state::field_count> keys{};
    for (std::size_t index = 0; index < state::field_count; ++index) {
        JsonKey& key = keys[index];
        const auto append = [&key](std::string_view text) {
            for (const char c : text) {
                key.chars.at(key.size++) = c;  // a name too long stops the compilation
            }
        };
        append(index == 0 ? "{\"" : ",\"");
        append(state::field_names[index]);  // plain words: nothing to escape
        append("\":");
    }
    return keys;
}();

template <typename Word>
inline void copy_word(char* out, const char* in) {
    Word word;
    std::memcpy(&word, in, sizeof word);
    std::memcpy(out, &word, sizeof word);
}

// A copy of a short text without a call of the C library: a record's keys and fields are at
// most a few dozen bytes, which two to four overlapping loads and stores copy.
inline void copy_text(char* out, std::string_view text) {
    const char* const in = text.data();
    const std::size_t size = text.size();
    if (size >= 8 && size <= 16) {
        copy_word<std::uint64_t>(out, in);
        copy_word<std::uint64_t>(out + size - 8, in + size - 8);
    } else if (size >= 4 && size < 8) {
        copy_word<std::uint32_t>(out, in);
        copy_word<std::uint32_t>(out + size - 4, in + size - 4);
    } else if (size > 0 && size < 4) {
        out[0] = in[0];
        out[size / 2] = in[size / 2];
        out[size - 1] = in[size - 1];
    } else if (size > 16 && size <= 32) {
        copy_word<std::uint64_t>(out, in);
        copy_word<std::uint64_t>(out + 8, in + 8);
        copy_word<std::uint64_t>(out + size - 16, in + size - 16);
        copy_word<std::uint64_t>(out + size - 8, in + size - 8);
    } else if (size > 32) {
        std::memcpy(out, in, size);
    }
}

}  // namespace

std::string csv_field(std::string_view text) {
    std::string field;
    append_csv_field(field, text);
    return field;
}

RecordsDevice::RecordsDevice(RecordFormat format, console::Device& inner)
    : format_(format), inner_(inner) {
    if (format_ == RecordFormat::csv) {
        std::string header;
        for (std::size_t index = 0; index < state::field_count; ++index) {
            header += index == 0 ? "" : ",";
            header += state::field_names[index];
        }
        header += '\n';
        inner_.put_text(header, 0);
    }
}

void RecordsDevice::put_value(const FieldValue& value) {
    if (!in_pass_) {
        return;
    }
    const auto field = static_cast<Field>(value.field);
    switch (value.kind) {
        case FieldValue::Kind::real_answer:
            set_real(field, value.real);
            return;
        case FieldValue::Kind::integer_answer:
            set_integer(field, value.integer);
            return;
        case FieldValue::Kind::printed:
            set(field, value.text, false);
            return;
        case FieldValue::Kind::name:
            set(field, value.text, true);
            return;
    }
}

void RecordsDevice::begin_pass() {
    in_pass_ = true;
    ++pass_;
    line_size_ = 0;
    next_field_ = 0;
    set_integer(Field::pass, pass_);
}

void RecordsDevice::end_pass() {
    if (!in_pass_) {
        return;
    }
    in_pass_ = false;
    if (format_ == RecordFormat::csv) {
        for (std::size_t at = next_field_; at < state::field_count; ++at) {
            put(",");  // the fields not reached
        }
    } else {
        put("}");
    }
    put("\n");
    // The plain device holds it with the records before it until the next read of the input.
    inner_.put_text({line_.data(), line_size_}, 0);
}

void RecordsDevice::flush() {
    inner_.flush();
}

void RecordsDevice::finish() {
    inner_.finish();
}

void RecordsDevice::standard_error(std::string_view bytes) {
    inner_.standard_error(bytes);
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
        if (std::none_of(text.begin(), text.end(),
                         [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; })) {
            return text;  // as it is: every name of the program
        }
        append_csv_field(quoted_, text);
    } else {
        append_json_string(quoted_, text);
    }
    return quoted_;
}

void RecordsDevice::set(Field field, std::string_view text, bool is_name) {
    const auto index = static_cast<std::size_t>(field);
    // A pass reaches its fields in the record's order, each once, so a record is written as
    // its pass goes; a field out of order would be a fault of this table, and is dropped.
    assert(index >= next_field_);
    if (index < next_field_) {
        return;
    }
    // A number never holds a comma, a quote or a line end; in JSON, one that is none is a string.
    if (is_name || (format_ == RecordFormat::json && is_non_finite_text(text))) {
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
        copy_text(out, text);
    } else {
        const JsonKey& key = json_keys[index];
        char* const out = room(key.size + text.size());
        // The whole room of the key: the record keeps slack beyond its end.
        std::memcpy(out, key.chars.data(), key.chars.size());
        copy_text(out + key.size, text);
    }
    next_field_ = index + 1;
}

void RecordsDevice::set_real(Field field, Real32 value) {
    const std::uint32_t bits = value.bits();
    // Fibonacci hashing: the top bits of the product, which every bit of the value moves.
    MemoSlot& slot = shortest_memo_[(bits * 0x9E3779B1u) >> (32 - memo_slot_bits)];
    if (slot.text.empty() || slot.bits != bits) {
        slot.bits = bits;
        slot.text = console::shortest_decimal(value);
    }
    set(field, slot.text, false);
}

void RecordsDevice::set_integer(Field field, int value) {
    std::array<char, 16> text;  // "%d" of a 16-bit answer or of the pass number
    const char* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    set(field, {text.data(), static_cast<std::size_t>(end - text.data())}, false);
}

int run_records(RecordFormat format) {
    console::PlainDevice plain(platform::standard_output, platform::standard_error);
    // Static like the dialogue's own: zero at start, alive for the whole run.
    static state::DialogueState state;
    RecordsDevice device(format, plain);
    console::DescriptorInput input(platform::standard_input);
    console::Console console(device, input);
    const console::ActiveConsole active(console);
    return run_to_exit_status(state, input);
}

}  // namespace varnosk::app
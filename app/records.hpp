// Records for scripts: the dialogue read as always, each pass written as one CSV row or one
// JSON line instead of the transcript.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "numeric/extended.hpp"
#include "state/dialogue_state.hpp"
#include "state/record_fields.hpp"

namespace varnosk::app {

enum class RecordFormat { csv, json };

/// One field of CSV: quoted, with its quotes doubled, when it holds a comma, a quote or a line
/// end.
std::string csv_field(std::string_view text);

/// The console of the record modes: it takes the values of each pass as the console hands
/// them on (the answers as the reads leave them, the results with their printed digits, the
/// planet's name, the fault's kind) and turns each pass into one record on the inner device's
/// console text (which plain mode writes to standard output). It takes no text of the
/// dialogue. Standard error goes through unchanged; the start-up line ends, the colours and
/// the clearing are dropped.
///
/// A record is built as its pass goes, its fields arriving in the record's order, and handed
/// to the inner device when the pass ends.
class RecordsDevice : public console::Device {
  public:
    RecordsDevice(RecordFormat format, console::Device& inner);

    void put_text(std::string_view /*text*/, std::uint8_t /*attribute*/) override {}
    void clear(std::uint8_t /*attribute*/) override {}
    void standard_output(std::string_view /*bytes*/) override {}
    void standard_error(std::string_view bytes) override;
    void flush() override;
    void finish() override;
    [[nodiscard]] bool keeps_values() const override { return true; }
    void put_value(const console::FieldValue& value) override;
    void begin_pass() override;
    void end_pass() override;

  private:
    // Room for size more bytes at the end of the record, with slack beyond them for a whole
    // JSON key.
    static constexpr std::size_t slack = 32;
    char* room(std::size_t size) {
        if (line_.size() - line_size_ < size + slack) {
            grow(size + slack);
        }
        char* const end = line_.data() + line_size_;
        line_size_ += size;
        return end;
    }
    void grow(std::size_t size);
    void put(std::string_view text);
    std::string_view quoted(std::string_view text);
    void set(state::Field field, std::string_view text, bool is_name);
    void set_real(state::Field field, numeric::Real32 value);
    void set_integer(state::Field field, int value);

    RecordFormat format_;
    console::Device& inner_;
    // The record of the pass so far: its first line_size_ bytes, in room kept from pass to
    // pass.
    std::string line_;
    std::size_t line_size_ = 0;
    std::string quoted_;  // a string field as CSV or JSON writes it
    // The field after the last one written: the fields before it that the pass did not reach
    // are empty in CSV and left out in JSON.
    std::size_t next_field_ = 0;
    // The shortest decimals of answers seen, by their bits, one per slot: a script's passes
    // repeat their answers, mostly from a few values (the hours, the days of a month, a place).
    struct MemoSlot {
        std::uint32_t bits = 0;
        std::string text;  // empty while the slot is unused
    };
    static constexpr int memo_slot_bits = 10;
    std::array<MemoSlot, std::size_t{1} << memo_slot_bits> shortest_memo_;
    int pass_ = 0;
    bool in_pass_ = false;
};

/// Runs the dialogue on standard input with records on standard output; the exit status is
/// the dialogue's.
int run_records(RecordFormat format);

}  // namespace varnosk::app

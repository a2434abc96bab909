// Records for scripts: the dialogue read as always, each pass written as one CSV row or one
// JSON line instead of the transcript.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "numeric/extended.hpp"
#include "state/dialogue_state.hpp"

namespace varnosk::app {

enum class RecordFormat { csv, json };

/// The questions of a pass, each with the fields that its answers are stored in.
enum class RecordQuestion {
    none,
    local_time,
    zone,
    year,
    month,
    day,
    longitude,
    mode,
    planet,
    ra,
    dec,
    latitude
};

/// The fields of a record, in the order in which the pass asks and prints them.
enum class RecordField {
    pass,
    local_hours,
    local_minutes,
    zone_hours,
    ut_whole_hours,
    ut_whole_minutes,
    year,
    month,
    day,
    julian_day,
    days_since_epoch,
    gst_hours,
    longitude_degrees,
    lst_hours,
    mode_choice,
    planet_choice,
    planet,
    ra_hours,
    ra_minutes,
    ra_seconds,
    dec_degrees,
    dec_minutes,
    dec_seconds,
    ra_decimal_hours,
    dec_decimal_degrees,
    latitude_degrees,
    altitude_degrees,
    azimuth_degrees,
    fault,
};
constexpr std::size_t record_field_count = static_cast<std::size_t>(RecordField::fault) + 1;

/// The name of a field, as the CSV header and the JSON keys give it.
std::string_view record_field_name(RecordField field);

/// The shortest decimal that the program's own "%f" reader stores as this value: up to nine
/// significant digits, more only where the reader's cut toward zero near the top of the range
/// asks for it; "+INF", "-INF", "+NAN", "-NAN" as the transcript prints them.
std::string shortest_decimal(numeric::Real32 value);

/// One field of CSV: quoted, with its quotes doubled, when it holds a comma, a quote or a line
/// end.
std::string csv_field(std::string_view text);

/// The console of the record modes: it takes every text that the dialogue says, knows the
/// dialogue's label lines, and turns each pass into one record on the inner device's console
/// text (which plain mode writes to standard output). Standard error goes through unchanged;
/// the start-up line ends, the colours and the clearing are dropped.
///
/// An answer is taken from the state when the next text after its question is said (or the
/// pass ends by a fault), so before any stage stores something else in its field. A record
/// is built as its pass goes and handed to the inner device when the do-again question is said.
class RecordsDevice : public console::Device {
  public:
    RecordsDevice(RecordFormat format, const state::DialogueState& state, console::Device& inner);

    void put_text(std::string_view text, std::uint8_t attribute) override;
    void clear(std::uint8_t attribute) override;
    void standard_output(std::string_view bytes) override;
    void standard_error(std::string_view bytes) override;
    void flush() override;
    void finish() override;

  private:
    void begin_pass();
    void take_answers();
    void take_pending_answers();
    void take_number(std::string_view text);
    // Room for size more bytes at the end of the record.
    char* room(std::size_t size) {
        if (line_.size() - line_size_ < size) {
            grow(size);
        }
        char* const end = line_.data() + line_size_;
        line_size_ += size;
        return end;
    }
    void grow(std::size_t size);
    void put(std::string_view text);
    std::string_view quoted(std::string_view text);
    void set(RecordField field, std::string_view text);
    void set_real(RecordField field, numeric::Real32 value);
    void set_integer(RecordField field, std::int16_t value);
    void write_record();

    RecordFormat format_;
    const state::DialogueState& state_;
    console::Device& inner_;
    // The record of the pass so far: its first line_size_ bytes, in room kept from pass to
    // pass.
    std::string line_;
    std::size_t line_size_ = 0;
    std::string quoted_;  // a string field as CSV or JSON writes it
    // The field after the last one written: the fields before it that the pass did not reach
    // are empty in CSV and left out in JSON.
    std::size_t next_field_ = 0;
    std::array<std::string, 6> planet_names_;
    // The shortest decimals of answers seen, by their bits, one per slot: a script's passes
    // repeat their answers, mostly from a few values (the hours, the days of a month, a place).
    struct MemoSlot {
        std::uint32_t bits = 0;
        std::string text;  // empty while the slot is unused
    };
    static constexpr int memo_slot_bits = 10;
    std::array<MemoSlot, std::size_t{1} << memo_slot_bits> shortest_memo_;
    RecordQuestion pending_question_ = RecordQuestion::none;
    std::optional<RecordField> next_number_;
    std::string last_number_;
    int pass_ = 0;
    bool in_pass_ = false;
};

/// Runs the dialogue on standard input with records on standard output; the exit status is
/// the dialogue's.
int run_records(RecordFormat format);

}  // namespace varnosk::app

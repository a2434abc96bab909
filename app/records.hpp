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
/// is written when the do-again question is said.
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
    void take_number(std::string_view text);
    void set(RecordField field, std::string_view text);
    void set_real(RecordField field, numeric::Real32 value);
    void set_integer(RecordField field, std::int16_t value);
    void write_record();

    RecordFormat format_;
    const state::DialogueState& state_;
    console::Device& inner_;
    // The texts of the pass's fields; a field not reached is not present. The strings keep
    // their room from pass to pass.
    std::array<std::string, record_field_count> values_;
    std::array<bool, record_field_count> present_{};
    std::array<std::string, 6> planet_names_;
    // The last answer of each field and its text: a script's passes repeat most answers.
    std::array<std::uint32_t, record_field_count> answer_bits_{};
    std::array<std::string, record_field_count> answer_texts_;
    RecordQuestion pending_question_ = RecordQuestion::none;
    std::optional<RecordField> next_number_;
    std::string last_number_;
    int pass_ = 0;
    bool in_pass_ = false;
    std::string line_;
};

/// Runs the dialogue on standard input with records on standard output; the exit status is
/// the dialogue's.
int run_records(RecordFormat format);

}  // namespace varnosk::app

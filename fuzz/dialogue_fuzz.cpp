// Whole dialogues in-process on arbitrary input.
//
// Whatever is typed, the run must end with status 0 after the banner, with the do-again
// question as its last text, one clear of the screen and the start-up line ends last; standard
// error may hold only the fault and square-root reports; and every pass must consume input or
// end the run, so a run has at most one pass per input byte, and one more.
//
// An input that begins with the byte 1 or 2 runs the rest through the dialogue twice, plainly
// and in the record mode (1 CSV, 2 JSON): one record per pass, the same standard error, and
// every record a line of its own with every field's text printed in its pass.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogue.hpp"
#include "app/records.hpp"
#include "support/capture.hpp"
#include "support/records_run.hpp"

namespace {

constexpr std::string_view banner =
    "VARNOSK 2.0\r\n           a calculator for naked-eye astronomy\r\n";
constexpr std::string_view again_line = "      do again? 1=y 2=n\r\n";
constexpr std::string_view start_up_line_ends = "\r\n\r\n";

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "dialogue: %s\n", what);
        std::abort();
    }
}

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

bool known_reports_only(std::string_view errors) {
    while (!errors.empty()) {
        const std::size_t end = errors.find("\r\n");
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view line = errors.substr(0, end);
        if (!line.starts_with("arithmetic fault: ") && line != "sqrt: DOMAIN error") {
            return false;
        }
        errors.remove_prefix(end + 2);
    }
    return true;
}

using varnosk::test_support::RecordsRun;
using varnosk::test_support::run_records;

// The texts of a CSV row, which never needs quotes: no field holds a comma or a quote.
std::vector<std::string_view> fields_of(std::string_view row) {
    std::vector<std::string_view> fields;
    for (std::size_t comma = row.find(','); comma != std::string_view::npos;
         comma = row.find(',')) {
        fields.push_back(row.substr(0, comma));
        row.remove_prefix(comma + 1);
    }
    fields.push_back(row);
    return fields;
}

void check_records(varnosk::app::RecordFormat format, const std::string& input) {
    using varnosk::app::RecordField;
    varnosk::console::CaptureSession session(input);
    const auto state = std::make_unique<varnosk::state::DialogueState>();
    static_cast<void>(varnosk::app::run_dialogue(*state));
    const std::string& transcript = session.output();
    const RecordsRun run = run_records(format, input);
    require(run.status == 0, "a record mode did not end with status 0");
    require(run.errors == session.errors(), "a record mode wrote another standard error");
    require(run.records.find('\r') == std::string::npos, "a carriage return in the records");
    std::string_view records = run.records;
    if (format == varnosk::app::RecordFormat::csv) {
        const std::size_t header_end = records.find('\n');
        require(header_end != std::string_view::npos, "no CSV header");
        records.remove_prefix(header_end + 1);
    }
    require(occurrences(records, "\n") == occurrences(transcript, again_line),
            "not one record per pass");
    // Each pass of the transcript ends at its do-again question.
    std::size_t pass_begin = 0;
    while (!records.empty()) {
        const std::size_t end = records.find('\n');
        const std::string_view line = records.substr(0, end);
        records.remove_prefix(end + 1);
        const std::size_t pass_end = transcript.find(again_line, pass_begin);
        const std::string_view pass(transcript.data() + pass_begin, pass_end - pass_begin);
        pass_begin = pass_end + again_line.size();
        if (format == varnosk::app::RecordFormat::json) {
            require(line.starts_with("{\"pass\":") && line.ends_with("}"), "not a JSON object");
            continue;
        }
        const std::vector<std::string_view> fields = fields_of(line);
        require(fields.size() == varnosk::app::record_field_count, "a row of another width");
        for (const RecordField printed :
             {RecordField::julian_day, RecordField::days_since_epoch, RecordField::gst_hours,
              RecordField::lst_hours, RecordField::altitude_degrees,
              RecordField::azimuth_degrees}) {
            const std::string_view text = fields[static_cast<std::size_t>(printed)];
            require(text.empty() ||
                        pass.find(" " + std::string(text) + "\r\n") != std::string_view::npos,
                    "a recorded number that its pass did not print");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && (data[0] == 1 || data[0] == 2)) {
        check_records(
            data[0] == 1 ? varnosk::app::RecordFormat::csv : varnosk::app::RecordFormat::json,
            std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
        return 0;
    }
    varnosk::console::CaptureSession session(
        std::string(reinterpret_cast<const char*>(data), size));
    const auto state = std::make_unique<varnosk::state::DialogueState>();
    const int status = varnosk::app::run_dialogue(*state);

    const std::string& output = session.output();
    require(status == 0, "the run did not end with status 0");
    require(output.starts_with(banner), "the run did not begin with the banner");
    require(output.ends_with(std::string(again_line) + std::string(start_up_line_ends)),
            "the do-again question and the start-up line ends were not last");
    require(session.device().clear_count() == 1, "the screen was not cleared exactly once");
    require(occurrences(output, again_line) <= size + 1, "more passes than the input can answer");
    require(known_reports_only(session.errors()), "an unknown report on standard error");
    return 0;
}

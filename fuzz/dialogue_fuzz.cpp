// Whole dialogues in-process on arbitrary input.
//
// Whatever is typed, the run must end with status 0, begin as a run on empty input begins (all
// that it says before its first read) and end as it ends (the question that ends every pass,
// then the start-up line ends), with one clear of the screen; standard error may hold only the
// fault and square-root reports; and every pass must consume input or end the run, so a run has
// at most one pass per input byte, and one more. The texts come from that run, not from here.
//
// An input that begins with the byte 1 or 2 runs the rest through the dialogue twice, plainly
// and in the record mode (1 CSV, 2 JSON): one record per pass, the same standard error, every
// record a line of its own, and in CSV the numbers that the transcript prints, in order, the
// printed fields of the rows.
#include <algorithm>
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
#include "state/record_fields.hpp"
#include "support/capture.hpp"
#include "support/records_run.hpp"

namespace {

using varnosk::state::Field;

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

// The lines of a text that ends its lines with "\r\n", each with its line end.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        const std::size_t size = end == std::string_view::npos ? text.size() : end + 2;
        lines.push_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return lines;
}

// A line that is a number as "%d" and "%f" print it, after its blanks: the text of the number.
std::string_view number_in(std::string_view line) {
    if (!line.ends_with("\r\n")) {
        return {};
    }
    line.remove_suffix(2);
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    if (line == "+INF" || line == "-INF" || line == "+NAN" || line == "-NAN") {
        return line;
    }
    const std::string_view digits = line.substr(line.starts_with('-') ? 1 : 0);
    const bool numeric = !digits.empty() && digits.front() != '.' && digits.back() != '.' &&
                         std::count(digits.begin(), digits.end(), '.') <= 1 &&
                         std::all_of(digits.begin(), digits.end(),
                                     [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    return numeric ? line : std::string_view{};
}

// Empty input that notes how much the device had been given when it was first read.
class EmptyInput : public varnosk::console::InputSource {
  public:
    explicit EmptyInput(const varnosk::console::CaptureDevice& device) : device_(device) {}
    std::size_t read_some(char* /*buffer*/, std::size_t /*size*/) override {
        if (said_before_first_read == std::string::npos) {
            said_before_first_read = device_.output().size();
        }
        return 0;
    }
    std::size_t said_before_first_read = std::string::npos;

  private:
    const varnosk::console::CaptureDevice& device_;
};

// What every run shares, from a run on empty input: all it says before it first reads, its
// last line (the question that ends every pass) and what follows that line.
struct Shared {
    std::string beginning;
    std::string pass_end;
    std::string ending;
};

const Shared& shared() {
    static const Shared texts = [] {
        varnosk::console::CaptureDevice device;
        EmptyInput input(device);
        varnosk::console::Console console(device, input);
        const varnosk::console::ActiveConsole active(console);
        const auto state = std::make_unique<varnosk::state::DialogueState>();
        static_cast<void>(varnosk::app::run_dialogue(*state));
        const std::string& output = device.output();
        require(input.said_before_first_read != std::string::npos, "a run that never read");
        Shared found;
        found.beginning = output.substr(0, input.said_before_first_read);
        const std::vector<std::string_view> lines = lines_of(output);
        std::size_t last = lines.size();
        while (last > 0 && lines[last - 1] == "\r\n") {
            --last;
        }
        require(last > 0, "a run on empty input said nothing");
        found.pass_end = lines[last - 1];
        found.ending =
            output.substr(output.size() - found.pass_end.size() - (lines.size() - last) * 2);
        return found;
    }();
    return texts;
}

// The fields of a record that its pass prints, in the record's order; on the typed path the
// decimal position is recorded but not printed.
constexpr Field printed_fields[] = {
    Field::ut_whole_hours,   Field::ut_whole_minutes,    Field::julian_day,
    Field::days_since_epoch, Field::gst_hours,           Field::lst_hours,
    Field::ra_decimal_hours, Field::dec_decimal_degrees, Field::altitude_degrees,
    Field::azimuth_degrees,
};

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
    const std::string& again_line = shared().pass_end;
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
    if (format == varnosk::app::RecordFormat::json) {
        while (!records.empty()) {
            const std::size_t end = records.find('\n');
            const std::string_view line = records.substr(0, end);
            records.remove_prefix(end + 1);
            require(line.starts_with("{\"pass\":") && line.ends_with("}"), "not a JSON object");
        }
        return;
    }
    std::vector<std::string_view> printed;
    for (const std::string_view line : lines_of(transcript)) {
        if (const std::string_view number = number_in(line); !number.empty()) {
            printed.push_back(number);
        }
    }
    std::vector<std::string_view> recorded;
    while (!records.empty()) {
        const std::size_t end = records.find('\n');
        const std::vector<std::string_view> fields = fields_of(records.substr(0, end));
        records.remove_prefix(end + 1);
        require(fields.size() == varnosk::state::field_count, "a row of another width");
        const bool typed = fields[static_cast<std::size_t>(Field::mode_choice)] == "2";
        for (const Field field : printed_fields) {
            const std::string_view text = fields[static_cast<std::size_t>(field)];
            const bool decimal_position =
                field == Field::ra_decimal_hours || field == Field::dec_decimal_degrees;
            if (!text.empty() && !(typed && decimal_position)) {
                recorded.push_back(text);
            }
        }
    }
    require(printed == recorded, "the printed numbers are not the records' printed fields");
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
    require(output.starts_with(shared().beginning), "the run did not begin as every run does");
    require(output.ends_with(shared().ending), "the run did not end as every run does");
    require(session.device().clear_count() == 1, "the screen was not cleared exactly once");
    require(occurrences(output, shared().pass_end) <= size + 1,
            "more passes than the input can answer");
    require(known_reports_only(session.errors()), "an unknown report on standard error");
    return 0;
}

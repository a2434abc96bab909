// Whole dialogues in-process on arbitrary input.
//
// Whatever is typed, the run must end with status 0 after the banner, with the do-again
// question as its last text, one clear of the screen and the start-up line ends last; standard
// error may hold only the fault and square-root reports; and every pass must consume input or
// end the run, so a run has at most one pass per input byte, and one more.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/dialogue.hpp"
#include "support/capture.hpp"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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

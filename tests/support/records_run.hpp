// A whole dialogue in-process through a record mode, its records and errors captured: for the
// tests and the fuzzer of the record modes.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/dialogue.hpp"
#include "app/records.hpp"
#include "support/capture.hpp"

namespace varnosk::test_support {

struct RecordsRun {
    std::string records;
    std::string errors;
    int status = 0;
};

inline RecordsRun run_records(app::RecordFormat format, std::string input) {
    console::StringInput source(std::move(input));
    console::CaptureDevice capture;
    const auto state = std::make_unique<state::DialogueState>();
    app::RecordsDevice device(format, capture);
    console::Console console(device, source);
    const console::ActiveConsole active(console);
    RecordsRun run;
    run.status = app::run_dialogue(*state);
    run.records = capture.output();
    run.errors = capture.errors();
    return run;
}

}  // namespace varnosk::test_support

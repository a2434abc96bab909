// Terminal input on Windows: the console's own line input, which edits the line being typed and
// recalls the lines of this run, with each answer filed in the history file as libedit's editor
// files it elsewhere. The console cannot be given lines to recall, so the answers of earlier
// runs are kept in the file but not offered.
#include "editing/line_editor.hpp"

#include <algorithm>
#include <cctype>

#include "platform/platform.hpp"

namespace varnosk::editing {

// Nothing to load: the console is the editor.
struct LineEditorLibrary {};

// The newest answer of one question, so that the same answer again is not filed twice.
struct LineEditor::History {
    std::string newest;
};

std::unique_ptr<LineEditor> LineEditor::open(int input_descriptor,
                                             const std::optional<HistoryLocation>& history) {
    if (input_descriptor != platform::standard_input || !platform::is_terminal(input_descriptor) ||
        !platform::keep_terminal_settings(input_descriptor)) {
        return nullptr;
    }
    return std::unique_ptr<LineEditor>(
        new LineEditor(std::make_unique<LineEditorLibrary>(), history));
}

LineEditor::LineEditor(std::unique_ptr<LineEditorLibrary> library,
                       const std::optional<HistoryLocation>& history)
    : library_(std::move(library)) {
    platform::guard_terminal_settings();
    if (history) {
        file_ = std::make_unique<AnswerHistoryFile>(*history);
        for (const Answer& answer : file_->answers()) {
            history_of(answer.question).newest = answer.text;
        }
    }
}

LineEditor::~LineEditor() {
    platform::restore_terminal_settings();
}

void LineEditor::set_question(std::string_view question) {
    question_.assign(question);
}

LineEditor::History& LineEditor::history_of(const std::string& question) {
    auto found = histories_.find(question);
    if (found == histories_.end()) {
        found = histories_.emplace(question, std::make_unique<History>()).first;
    }
    return *found->second;
}

void LineEditor::remember(const std::string& question, std::string_view line) {
    line.remove_suffix(line.ends_with('\n') ? 1 : 0);
    line.remove_suffix(line.ends_with('\r') ? 1 : 0);  // the console's line end is CRLF
    const bool blank = std::all_of(line.begin(), line.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0;
    });
    if (question.empty() || blank) {
        return;
    }
    History& list = history_of(question);
    if (line == list.newest) {
        return;
    }
    list.newest.assign(line);
    if (file_) {
        file_->append(question, line);
    }
}

void LineEditor::silence_echo() {}

// The console gives a line at a time; a line is filed once it is whole.
std::size_t LineEditor::read_some(char* buffer, std::size_t size) {
    // A failed read ends the input, as the editor's does on the other systems.
    int error_number = 0;
    const std::size_t got =
        platform::read_some(platform::standard_input, buffer, size, error_number);
    pending_.append(buffer, got);
    for (std::size_t end = pending_.find('\n'); end != std::string::npos;
         end = pending_.find('\n')) {
        remember(question_, std::string_view(pending_).substr(0, end + 1));
        pending_.erase(0, end + 1);
    }
    return got;
}

}  // namespace varnosk::editing

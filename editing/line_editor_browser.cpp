// Terminal input in a browser: the page's terminal edits the line and keeps the earlier answers
// of each question itself (it learns the question through the platform layer), so the program
// reads the lines as they come and has no editor of its own.
#include "editing/line_editor.hpp"

namespace varnosk::editing {

struct LineEditorLibrary {};

struct LineEditor::History {};

std::unique_ptr<LineEditor> LineEditor::open(int /*input_descriptor*/,
                                             const std::optional<HistoryLocation>& /*history*/) {
    return nullptr;
}

// No editor is ever made (open makes none); the members exist for the class's other users.
LineEditor::~LineEditor() = default;

void LineEditor::set_question(std::string_view question) {
    question_.assign(question);
}

std::size_t LineEditor::read_some(char* /*buffer*/, std::size_t /*size*/) {
    return 0;
}

}  // namespace varnosk::editing

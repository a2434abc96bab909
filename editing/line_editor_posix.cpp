// Terminal input through libedit, loaded only when a run reads from a terminal.
#include "editing/line_editor.hpp"

#include <histedit.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/platform.hpp"

namespace varnosk::editing {

// ---- libedit, by name ----

struct LineEditorLibrary {
    using Init = EditLine* (*)(const char*, FILE*, FILE*, FILE*);
    using End = void (*)(EditLine*);
    using Gets = const char* (*)(EditLine*, int*);
    using Set = int (*)(EditLine*, int, ...);
    using Resize = void (*)(EditLine*);
    using HistoryInit = ::History* (*)();
    using HistoryEnd = void (*)(::History*);
    using HistoryCall = int (*)(::History*, HistEvent*, int, ...);

    void* handle = nullptr;
    Init el_init = nullptr;
    End el_end = nullptr;
    Gets el_gets = nullptr;
    Set el_set = nullptr;
    Resize el_resize = nullptr;
    HistoryInit history_init = nullptr;
    HistoryEnd history_end = nullptr;
    HistoryCall history = nullptr;
    EditLine* editor = nullptr;

    LineEditorLibrary() = default;
    LineEditorLibrary(const LineEditorLibrary&) = delete;
    LineEditorLibrary& operator=(const LineEditorLibrary&) = delete;
    ~LineEditorLibrary() {
        if (editor != nullptr) {
            el_end(editor);
        }
        // The library stays loaded to the end of the run: the terminal database that it loads
        // keeps state of its own, which unloading would leave dangling.
    }

    // Finds every function; false when the library or one of them is missing.
    bool load() {
        handle = platform::load_library("edit", 2);
        return handle != nullptr && find(el_init, "el_init") && find(el_end, "el_end") &&
               find(el_gets, "el_gets") && find(el_set, "el_set") && find(el_resize, "el_resize") &&
               find(history_init, "history_init") && find(history_end, "history_end") &&
               find(history, "history");
    }

  private:
    template <typename Function>
    bool find(Function& function, const char* name) {
        return platform::find_function(handle, name, function);
    }
};

// One question's list of earlier lines, newest first when recalled.
struct LineEditor::History {
    LineEditorLibrary& library;
    ::History* list;
    std::string newest;

    explicit History(LineEditorLibrary& owner) : library(owner), list(owner.history_init()) {
        HistEvent event{};
        library.history(list, &event, H_SETSIZE,
                        static_cast<int>(AnswerHistoryFile::answers_per_question));
        library.history(list, &event, H_SETUNIQUE, 1);
    }
    ~History() { library.history_end(list); }
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    void add(const std::string& text) {
        HistEvent event{};
        library.history(list, &event, H_ENTER, text.c_str());
        newest = text;
    }
};

namespace {

extern "C" char* no_prompt(EditLine* /*editor*/) {
    // The console has said the question already; the editor adds nothing before the line.
    static char empty[] = "";
    return empty;
}

bool is_blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// ---- The editor ----

std::unique_ptr<LineEditor> LineEditor::open(int input_descriptor,
                                             const std::optional<HistoryLocation>& history) {
    if (input_descriptor != platform::standard_input || !platform::is_terminal(input_descriptor)) {
        return nullptr;
    }
    // The settings as the shell left them, before the editor sets any of its own.
    if (!platform::keep_terminal_settings(input_descriptor)) {
        return nullptr;
    }
    auto library = std::make_unique<LineEditorLibrary>();
    if (!library->load()) {
        return nullptr;
    }
    library->editor = library->el_init("varnosk", stdin, stdout, stderr);
    if (library->editor == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<LineEditor>(new LineEditor(std::move(library), history));
}

LineEditor::LineEditor(std::unique_ptr<LineEditorLibrary> library,
                       const std::optional<HistoryLocation>& history)
    : library_(std::move(library)) {
    platform::guard_terminal_settings();

    LineEditorLibrary& lib = *library_;
    lib.el_set(lib.editor, EL_EDITOR, "emacs");
    lib.el_set(lib.editor, EL_PROMPT, no_prompt);
    // Between lines the terminal keeps its echo off (see the class comment).
    lib.el_set(lib.editor, EL_SETTY, "-x", "-echo", static_cast<char*>(nullptr));
    silence_echo();

    if (history) {
        file_ = std::make_unique<AnswerHistoryFile>(*history);
        for (const Answer& answer : file_->answers()) {
            History& list = history_of(answer.question);
            if (answer.text != list.newest) {
                list.add(answer.text);
            }
        }
    }
}

LineEditor::~LineEditor() {
    histories_.clear();
    library_.reset();  // el_end puts back the settings it found; ours come after
    platform::restore_terminal_settings();
}

void LineEditor::set_question(std::string_view question) {
    question_.assign(question);
}

LineEditor::History& LineEditor::history_of(const std::string& question) {
    auto found = histories_.find(question);
    if (found == histories_.end()) {
        found = histories_.emplace(question, std::make_unique<History>(*library_)).first;
    }
    return *found->second;
}

void LineEditor::remember(const std::string& question, std::string_view line) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    if (question.empty() || is_blank(line)) {
        return;  // an empty line answers nothing; the question waits on
    }
    const std::string text(line);
    History& list = history_of(question);
    if (text == list.newest) {
        return;  // the same answer again adds nothing to recall
    }
    list.add(text);
    if (file_) {
        file_->append(question, text);
    }
}

// Turns the terminal's own echo off. A run in the background would be stopped by that, so there
// it waits until the first line is read, when the terminal is the run's to read from.
void LineEditor::silence_echo() {
    if (!echo_silenced_) {
        echo_silenced_ = platform::silence_terminal_echo();
    }
}

std::size_t LineEditor::read_some(char* buffer, std::size_t size) {
    LineEditorLibrary& lib = *library_;
    if (pending_.empty()) {
        silence_echo();
        History& list = history_of(question_);
        lib.el_set(lib.editor, EL_HIST, lib.history, list.list);
        lib.el_resize(lib.editor);  // the window may have changed since the last line
        int count = 0;
        const char* line = lib.el_gets(lib.editor, &count);
        if (line == nullptr || count <= 0) {
            return 0;  // Ctrl-D on an empty line, or the terminal is gone
        }
        pending_.assign(line, static_cast<std::size_t>(count));
        remember(question_, pending_);
    }
    const std::size_t given = std::min(size, pending_.size());
    std::copy_n(pending_.data(), given, buffer);
    pending_.erase(0, given);
    return given;
}

}  // namespace varnosk::editing

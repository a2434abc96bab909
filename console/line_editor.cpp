// Terminal input through libedit, loaded only when a run reads from a terminal.
#include "console/line_editor.hpp"

#include <dlfcn.h>
#include <histedit.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/ending_signals.hpp"

namespace varnosk::console {

// ---- The question in force ----

namespace {

bool has_letter(std::string_view line) {
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

std::string without_outer_blanks(std::string_view line) {
    const std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    const std::size_t end = line.find_last_not_of(" \t");
    return std::string(line.substr(begin, end - begin + 1));
}

}  // namespace

void PromptRecorder::put_text(std::string_view text, std::uint8_t attribute) {
    shown_.put_text(text, attribute);
    for (const char c : text) {
        if (c == '\n') {
            if (has_letter(line_)) {
                last_question_ = without_outer_blanks(line_);
            }
            line_.clear();
        } else if (c != '\r') {
            line_ += c;
        }
    }
}

std::string PromptRecorder::question() const {
    return has_letter(line_) ? without_outer_blanks(line_) : last_question_;
}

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
        handle = ::dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
        return handle != nullptr && find(el_init, "el_init") && find(el_end, "el_end") &&
               find(el_gets, "el_gets") && find(el_set, "el_set") && find(el_resize, "el_resize") &&
               find(history_init, "history_init") && find(history_end, "history_end") &&
               find(history, "history");
    }

  private:
    template <typename Function>
    bool find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(::dlsym(handle, name));
        return function != nullptr;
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

// ---- The terminal's settings ----

namespace {

constinit EndingSignals<4> ending_signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT});

// The settings found at the start, put back at the end; read by the signal handler.
struct termios found_settings {};
volatile std::sig_atomic_t restore_descriptor = -1;
bool exit_hook_registered = false;

void restore_terminal() {
    const int descriptor = restore_descriptor;
    if (descriptor >= 0) {
        ::tcsetattr(descriptor, TCSANOW, &found_settings);
    }
}

void restore_terminal_at_exit() {
    restore_terminal();
    restore_descriptor = -1;
}

extern "C" void restore_and_pass_on(int signal_number) {
    // Only async-signal-safe calls: tcsetattr, sigaction and raise. The signal then goes to the
    // handler found before ours (or takes its default effect); it is not blocked here.
    restore_terminal();
    ending_signals.restore(signal_number);
    ::raise(signal_number);
}

// The suspend key (SIGTSTP): the shell gets the terminal as it was found, and when the run is
// continued the settings in force at the stop (the editor's, or the silenced echo) come back.
struct sigaction previous_stop_action {};
bool stop_installed = false;

extern "C" void restore_and_stop(int signal_number) {
    const int saved_errno = errno;
    const int descriptor = restore_descriptor;
    struct termios during {};
    const bool known = descriptor >= 0 && ::tcgetattr(descriptor, &during) == 0;
    restore_terminal();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    ::sigaction(signal_number, &stop, &ours);
    ::raise(signal_number);  // not blocked (SA_NODEFER): the run stops here until continued
    ::sigaction(signal_number, &ours, nullptr);
    if (known) {
        ::tcsetattr(descriptor, TCSANOW, &during);
    }
    errno = saved_errno;
}

void install_handlers() {
    struct sigaction suspend {};
    suspend.sa_handler = restore_and_stop;
    sigemptyset(&suspend.sa_mask);
    suspend.sa_flags = static_cast<int>(SA_NODEFER | SA_RESTART);
    struct sigaction found_stop {};
    if (::sigaction(SIGTSTP, nullptr, &found_stop) == 0 && found_stop.sa_handler == SIG_DFL) {
        stop_installed = ::sigaction(SIGTSTP, &suspend, &previous_stop_action) == 0;
    }

    ending_signals.install(restore_and_pass_on);
}

void remove_handlers() {
    if (stop_installed) {
        ::sigaction(SIGTSTP, &previous_stop_action, nullptr);
        stop_installed = false;
    }
    ending_signals.restore_all();
}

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

std::unique_ptr<LineEditor> LineEditor::open(Device& shown, int input_descriptor,
                                             const std::optional<HistoryLocation>& history) {
    if (::isatty(input_descriptor) != 1 || input_descriptor != STDIN_FILENO) {
        return nullptr;
    }
    // The settings as the shell left them, before the editor sets any of its own.
    if (::tcgetattr(input_descriptor, &found_settings) != 0) {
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
    return std::unique_ptr<LineEditor>(
        new LineEditor(shown, std::move(library), input_descriptor, history));
}

LineEditor::LineEditor(Device& shown, std::unique_ptr<LineEditorLibrary> library,
                       int input_descriptor, const std::optional<HistoryLocation>& history)
    : recorder_(shown), library_(std::move(library)) {
    restore_descriptor = input_descriptor;
    install_handlers();
    if (!exit_hook_registered) {
        exit_hook_registered = std::atexit(restore_terminal_at_exit) == 0;
    }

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
    restore_terminal();
    restore_descriptor = -1;
    remove_handlers();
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
    const int descriptor = restore_descriptor;
    if (echo_silenced_ || descriptor < 0 || ::tcgetpgrp(descriptor) != ::getpgrp()) {
        return;
    }
    struct termios quiet = found_settings;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    echo_silenced_ = ::tcsetattr(descriptor, TCSANOW, &quiet) == 0;
}

std::size_t LineEditor::read_some(char* buffer, std::size_t size) {
    LineEditorLibrary& lib = *library_;
    if (pending_.empty()) {
        silence_echo();
        const std::string question = recorder_.question();
        History& list = history_of(question);
        lib.el_set(lib.editor, EL_HIST, lib.history, list.list);
        lib.el_resize(lib.editor);  // the window may have changed since the last line
        int count = 0;
        const char* line = lib.el_gets(lib.editor, &count);
        if (line == nullptr || count <= 0) {
            return 0;  // Ctrl-D on an empty line, or the terminal is gone
        }
        pending_.assign(line, static_cast<std::size_t>(count));
        remember(question, pending_);
    }
    const std::size_t given = std::min(size, pending_.size());
    std::copy_n(pending_.data(), given, buffer);
    pending_.erase(0, given);
    return given;
}

}  // namespace varnosk::console

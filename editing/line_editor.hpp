// Terminal input through a line editor, with the earlier answers of each question at one key.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/input_buffer.hpp"
#include "editing/answer_history.hpp"

namespace varnosk::editing {

struct LineEditorLibrary;

/// Standard input from a terminal, read line by line through a line editor (libedit on POSIX,
/// the program's own on the Windows console, over line_model.hpp): the usual editing keys,
/// and Up and Down through the lines typed before at the same question, in this run and in
/// earlier ones (the history file). A line is filed under the question that the dialogue named
/// last (set_question); a blank line is not filed. Each line reaches the input buffer as the
/// terminal in cooked mode would have delivered it, its line end included.
///
/// The terminal's own echo is off for the whole run, so that a line typed before its question
/// is shown once, by the editor, when it is read; the terminal's settings are put back at the
/// end, when SIGINT, SIGTERM, SIGHUP or SIGQUIT (on Windows the console's control events) ends
/// the run (before the handlers found, such as the terminal device's reset of the colours,
/// take the signal on), and while the suspend key has stopped it.
class LineEditor : public console::InputSource {
  public:
    /// Loads libedit (POSIX); nothing when it is not there or the input is not standard input
    /// on a terminal (on Windows: when standard input's own handle or standard output is not
    /// the console). Answers are kept in the file at history (nothing: in this run only).
    static std::unique_ptr<LineEditor> open(int input_descriptor,
                                            const std::optional<HistoryLocation>& history);
    ~LineEditor() override;
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    void set_question(std::string_view question) override;
    std::size_t read_some(char* buffer, std::size_t size) override;

  private:
    LineEditor(std::unique_ptr<LineEditorLibrary> library,
               const std::optional<HistoryLocation>& history);
    struct History;
    History& history_of(const std::string& question);
    void remember(const std::string& question, std::string_view line);
    void silence_echo();

    std::unique_ptr<LineEditorLibrary> library_;
    std::unique_ptr<AnswerHistoryFile> file_;
    std::map<std::string, std::unique_ptr<History>, std::less<>> histories_;
    std::string question_;  // the question in force, named by the dialogue
    std::string pending_;   // the rest of a line longer than the reader's buffer
    bool echo_silenced_ = false;
};

}  // namespace varnosk::editing

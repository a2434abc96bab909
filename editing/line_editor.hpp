// Terminal input through the program's line editor, with the earlier answers of each question
// at one key.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_buffer.hpp"
#include "editing/answer_history.hpp"
#include "editing/line_model.hpp"

namespace varnosk::editing {

/// What a port gives the editor: the keys of a line as they are typed, and the line's drawing.
class KeyFrontEnd {
  public:
    virtual ~KeyFrontEnd() = default;
    /// Presses the keys typed on the line, drawing it as it changes, until Enter makes it whole
    /// or the input ends; the keys typed after Enter wait for the next line. The cursor then
    /// stands after the line, on a row of its own.
    virtual void edit(LineModel& line) = 0;

    /// The question that the next line answers, as the dialogue names it.
    virtual void asked(std::string_view /*question*/) {}
    /// Where the system keeps the answers itself (a browser's storage, which other tabs write
    /// too): the question's answers now, oldest first. Nothing where the editor keeps them.
    virtual std::optional<std::vector<std::string>> kept_answers(const std::string& /*question*/) {
        return std::nullopt;
    }
    /// An answer filed under the question, for a system that keeps them itself.
    virtual void keep(const std::string& /*question*/, std::string_view /*answer*/) {}
};

/// The port's front end for standard input on a terminal; nothing when the input or the
/// output is no terminal it can edit on (a pipe, a file, TERM=dumb).
std::unique_ptr<KeyFrontEnd> open_key_front_end(int input_descriptor);

/// Standard input from a terminal, read line by line through the line model (line_model.hpp)
/// on the port's front end: the usual editing keys, and Up and Down through the lines typed
/// before at the same question, in this run and in earlier ones (the history file). A line is
/// filed under the question that the dialogue named last (set_question); a blank line is not
/// filed, nor the same answer twice in a row. Each line reaches the input buffer as UTF-8, as
/// the terminal in cooked mode would have delivered it, its line end included.
class LineEditor : public console::InputSource {
  public:
    /// Nothing when the port has no front end for the input (open_key_front_end). Answers are
    /// kept in the file at history (nothing: in this run only).
    static std::unique_ptr<LineEditor> open(int input_descriptor,
                                            const std::optional<HistoryLocation>& history);
    LineEditor(std::unique_ptr<KeyFrontEnd> front_end,
               const std::optional<HistoryLocation>& history);
    ~LineEditor() override;
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    void set_question(std::string_view question) override;
    std::size_t read_some(char* buffer, std::size_t size) override;

    /// A question's earlier answers, oldest first, as the model recalls them.
    [[nodiscard]] const std::vector<std::u32string>& answers_to(const std::string& question);

  private:
    struct History {
        std::vector<std::u32string> answers;
        std::string newest;
    };
    // Adds an answer to a question's list, unless it is blank or the newest again; true when
    // it was added.
    bool file(const std::string& question, std::string_view text);

    std::unique_ptr<KeyFrontEnd> front_end_;
    std::unique_ptr<AnswerHistoryFile> file_;
    std::map<std::string, History, std::less<>> histories_;
    std::string question_;  // the question in force, named by the dialogue
    std::string pending_;   // the rest of a line longer than the reader's buffer
    bool ended_ = false;    // the input has ended: every later read finds the end at once
};

}  // namespace varnosk::editing

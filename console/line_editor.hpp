// Terminal input through a line editor, with the earlier answers of each question at one key.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/answer_history.hpp"
#include "console/console.hpp"
#include "console/input_buffer.hpp"

namespace varnosk::console {

/// A device that passes everything on and keeps the question that the console asked last.
class PromptRecorder : public Device {
  public:
    explicit PromptRecorder(Device& shown) : shown_(shown) {}

    void put_text(std::string_view text, std::uint8_t attribute) override;
    void clear(std::uint8_t attribute) override { shown_.clear(attribute); }
    void standard_output(std::string_view bytes) override { shown_.standard_output(bytes); }
    void standard_error(std::string_view bytes) override { shown_.standard_error(bytes); }
    void flush() override { shown_.flush(); }
    void finish() override { shown_.finish(); }
    void echo_input(std::string_view line) override { shown_.echo_input(line); }

    /// The key of the question in force: the last line said that has a letter in it (dash
    /// lines and numbers are not questions), without its leading and trailing blanks. Empty
    /// before any such line.
    [[nodiscard]] std::string question() const;

  private:
    Device& shown_;
    std::string line_;  // what was said since the last line end
    std::string last_question_;
};

struct LineEditorLibrary;

/// Standard input from a terminal, read line by line through libedit: the usual editing keys,
/// and Up and Down through the lines typed before at the same question, in this run and in
/// earlier ones (the history file). Each line reaches the input buffer as the terminal in
/// cooked mode would have delivered it, its line end included.
///
/// The terminal's own echo is off for the whole run, so that a line typed before its question
/// is shown once, by the editor, when it is read; the terminal's settings are put back at the
/// end, when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the run (before the handlers found, such
/// as the terminal device's reset of the colours, take the signal on), and while the suspend
/// key has stopped it.
class LineEditor : public InputSource {
  public:
    /// Loads libedit; nothing when it is not there or the input is not a terminal. Answers
    /// are kept in the file at history (nothing: in this run only).
    static std::unique_ptr<LineEditor> open(Device& shown, int input_descriptor,
                                            const std::optional<HistoryLocation>& history);
    ~LineEditor() override;
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    /// The device to give the console: the shown one, with the questions recorded.
    [[nodiscard]] Device& device() { return recorder_; }

    std::size_t read_some(char* buffer, std::size_t size) override;

  private:
    LineEditor(Device& shown, std::unique_ptr<LineEditorLibrary> library, int input_descriptor,
               const std::optional<HistoryLocation>& history);
    struct History;
    History& history_of(const std::string& question);
    void remember(const std::string& question, std::string_view line);
    void silence_echo();

    PromptRecorder recorder_;
    std::unique_ptr<LineEditorLibrary> library_;
    std::unique_ptr<AnswerHistoryFile> file_;
    std::map<std::string, std::unique_ptr<History>, std::less<>> histories_;
    std::string pending_;  // the rest of a line longer than the reader's buffer
    bool echo_silenced_ = false;
};

}  // namespace varnosk::console

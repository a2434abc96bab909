// The line editor of every port: the questions' earlier answers and the lines read.
#include "editing/line_editor.hpp"

#include <algorithm>
#include <cctype>

namespace varnosk::editing {

std::unique_ptr<LineEditor> LineEditor::open(int input_descriptor,
                                             const std::optional<HistoryLocation>& history) {
    std::unique_ptr<KeyFrontEnd> front_end = open_key_front_end(input_descriptor);
    if (!front_end) {
        return nullptr;
    }
    return std::make_unique<LineEditor>(std::move(front_end), history);
}

LineEditor::LineEditor(std::unique_ptr<KeyFrontEnd> front_end,
                       const std::optional<HistoryLocation>& history)
    : front_end_(std::move(front_end)) {
    if (history) {
        file_ = std::make_unique<AnswerHistoryFile>(*history);
        for (const Answer& answer : file_->answers()) {
            file(answer.question, answer.text);
        }
    }
}

LineEditor::~LineEditor() = default;

void LineEditor::set_question(std::string_view question) {
    question_.assign(question);
    front_end_->asked(question);
}

const std::vector<std::u32string>& LineEditor::answers_to(const std::string& question) {
    return histories_[question].answers;
}

bool LineEditor::file(const std::string& question, std::string_view text) {
    const bool blank = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0;
    });
    if (question.empty() || blank) {
        return false;  // an empty line answers nothing; the question waits on
    }
    History& list = histories_[question];
    if (text == list.newest) {
        return false;  // the same answer again adds nothing to recall
    }
    list.newest.assign(text);
    list.answers.push_back(from_utf8(text));
    if (list.answers.size() > AnswerHistoryFile::answers_per_question) {
        list.answers.erase(list.answers.begin());
    }
    return true;
}

std::size_t LineEditor::read_some(char* buffer, std::size_t size) {
    if (pending_.empty()) {
        if (ended_) {
            return 0;
        }
        if (const std::optional<std::vector<std::string>> kept =
                front_end_->kept_answers(question_)) {
            histories_.erase(question_);
            for (const std::string& answer : *kept) {
                file(question_, answer);
            }
        }
        LineModel line(answers_to(question_));
        front_end_->edit(line);
        if (line.state() != LineState::done) {
            ended_ = true;  // Ctrl-D on an empty line, or the terminal is gone
            return 0;
        }
        // Ctrl-Z ends the input where it stands, as the number reader takes character 26: the
        // answer filed is what comes before it.
        const std::u32string& text = line.text();
        const std::string answer = to_utf8(std::u32string_view(text).substr(0, text.find(0x1A)));
        if (file(question_, answer)) {
            if (file_) {
                file_->append(question_, answer);
            }
            front_end_->keep(question_, answer);
        }
        pending_ = to_utf8(text) + "\n";
    }
    const std::size_t given = std::min(size, pending_.size());
    std::copy_n(pending_.data(), given, buffer);
    pending_.erase(0, given);
    return given;
}

}  // namespace varnosk::editing

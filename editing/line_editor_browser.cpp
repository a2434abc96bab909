// The line editor in a browser: the page's terminal (xterm.js) is a VT terminal, so its keys and
// drawing are a terminal's; the earlier answers are those that the page keeps in the browser's
// storage, which other tabs write too.
#include "editing/line_editor.hpp"

#include "editing/terminal_front_end.hpp"
#include "platform/page_host.hpp"

namespace varnosk::editing {

namespace {

class PageFrontEnd final : public KeyFrontEnd {
  public:
    explicit PageFrontEnd(std::unique_ptr<TerminalFrontEnd> terminal)
        : terminal_(std::move(terminal)) {}

    void edit(LineModel& line) override {
        terminal_->edit(line);
        if (line.state() == LineState::done) {
            platform::page::line_read(to_utf8(line.text()));
        }
    }

    void asked(std::string_view question) override { platform::page::announce_question(question); }

    std::optional<std::vector<std::string>> kept_answers(const std::string& question) override {
        return platform::page::kept_answers(question);
    }

    void keep(const std::string& question, std::string_view answer) override {
        platform::page::keep_answer(question, answer);
    }

  private:
    std::unique_ptr<TerminalFrontEnd> terminal_;
};

}  // namespace

std::unique_ptr<KeyFrontEnd> open_key_front_end(int input_descriptor) {
    std::unique_ptr<TerminalFrontEnd> terminal = TerminalFrontEnd::open(input_descriptor);
    if (!terminal) {
        return nullptr;
    }
    return std::make_unique<PageFrontEnd>(std::move(terminal));
}

}  // namespace varnosk::editing

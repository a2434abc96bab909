// The line editor's front end on a VT terminal: the keys it sends, decoded, and the line drawn
// with its escape sequences, through the platform's key reading (POSIX, the browser's page).
#pragma once

#include <memory>
#include <vector>

#include "editing/line_editor.hpp"
#include "editing/terminal_keys.hpp"

namespace varnosk::editing {

class TerminalFrontEnd final : public KeyFrontEnd {
  public:
    /// Nothing when standard input or output is no terminal, or one that shows no escape
    /// sequences (TERM unset or dumb), or when its settings cannot be kept.
    static std::unique_ptr<TerminalFrontEnd> open(int input_descriptor);
    TerminalFrontEnd();
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    void edit(LineModel& line) override;

  private:
    void silence_echo();

    KeyDecoder decoder_;
    std::vector<Key> keys_;  // read and not yet pressed: typed ahead of the line that takes them
    bool echo_silenced_ = false;
};

}  // namespace varnosk::editing

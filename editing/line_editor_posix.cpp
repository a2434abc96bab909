// The line editor on POSIX systems: a VT terminal's keys and drawing.
#include "editing/line_editor.hpp"

#include "editing/terminal_front_end.hpp"

namespace varnosk::editing {

std::unique_ptr<KeyFrontEnd> open_key_front_end(int input_descriptor) {
    return TerminalFrontEnd::open(input_descriptor);
}

}  // namespace varnosk::editing

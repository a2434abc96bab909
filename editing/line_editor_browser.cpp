// The line editor in a browser: the page's terminal edits the line itself and keeps the earlier
// answers of each question (it learns the question through the platform layer), so the
// program reads the lines as they come and has no front end of its own.
#include "editing/line_editor.hpp"

namespace varnosk::editing {

std::unique_ptr<KeyFrontEnd> open_key_front_end(int /*input_descriptor*/) {
    return nullptr;
}

}  // namespace varnosk::editing

// One line being edited: what each key does to its text, its cursor and the place among the
// question's earlier answers, and where its characters fall on a console of a given width. Free
// of any system: a port turns its key events into Keys and draws what the model holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnosk::editing {

/// What a key does, whichever keyboard or terminal sent it.
enum class EditKey {
    character,            ///< types Key::character at the cursor
    left,                 ///< Left, Ctrl-B
    right,                ///< Right, Ctrl-F
    word_left,            ///< Esc b, Ctrl-Left: to the start of the word before the cursor
    word_right,           ///< Esc f, Ctrl-Right: to the end of the word after it
    home,                 ///< Home, Ctrl-A
    end,                  ///< End, Ctrl-E
    backspace,            ///< Backspace, Ctrl-H: rubs out the character before the cursor
    delete_forward,       ///< Delete: rubs out the character under the cursor
    control_d,            ///< as Delete; on an empty line, the end of the input
    rub_out_word_before,  ///< Ctrl-W, Esc Backspace
    rub_out_word_after,   ///< Esc d
    rub_out_to_end,       ///< Ctrl-K
    rub_out_line,         ///< Ctrl-U
    previous,             ///< Up, Ctrl-P: the next older answer
    next,                 ///< Down, Ctrl-N: the next newer answer, then the line being typed
    escape,               ///< Esc: gives the next key the meaning it has with Alt
    enter,                ///< Enter, Ctrl-J, Ctrl-M: the line is whole
};

struct Key {
    EditKey what = EditKey::character;
    char32_t character = 0;

    static constexpr Key typed(char32_t character) { return {EditKey::character, character}; }
    friend bool operator==(const Key&, const Key&) = default;
};

/// The key that a control character (0 to 31, and 127) stands for, as a terminal in Emacs
/// style takes it: Ctrl-A is Home, 127 and Ctrl-H rub out, Ctrl-Z is typed as itself (it ends
/// the input where the line is read, as on the console) and a tab as a tab. Nothing for one
/// without a meaning.
std::optional<Key> key_of_control(char32_t control);

enum class LineState {
    editing,
    done,          ///< Enter made the line whole: the text is the line read
    end_of_input,  ///< Ctrl-D on an empty line
};

/// The line being typed at one question.
///
/// The earlier answers are recalled newest first, place 1 the newest; place 0 is the line
/// being typed, which Up keeps and Down brings back. A recalled answer is edited as a copy:
/// leaving it for another drops the edits. Words are runs of characters other than blanks and
/// tabs, the separators of the numbers read.
class LineModel {
  public:
    /// An empty line; answers are the question's earlier answers, oldest first (the newest
    /// last), kept by the caller for the model's lifetime.
    explicit LineModel(const std::vector<std::u32string>& answers);
    /// The line typed so far and the cursor (clamped to its end).
    LineModel(const std::vector<std::u32string>& answers, std::u32string text, std::size_t cursor);

    /// What the key does; nothing once the line is no longer being edited.
    void press(Key key);

    [[nodiscard]] const std::u32string& text() const { return text_; }
    [[nodiscard]] std::size_t cursor() const { return cursor_; }
    [[nodiscard]] std::size_t place() const { return place_; }
    [[nodiscard]] LineState state() const { return state_; }

  private:
    void press_now(Key key);
    void recall(std::size_t place);
    [[nodiscard]] std::size_t word_start_before(std::size_t from) const;
    [[nodiscard]] std::size_t word_end_after(std::size_t from) const;
    void erase(std::size_t begin, std::size_t end);

    const std::vector<std::u32string>& answers_;
    std::u32string text_;
    std::u32string typed_;  // the line being typed, while an answer is recalled
    std::size_t cursor_ = 0;
    std::size_t place_ = 0;
    bool after_escape_ = false;
    LineState state_ = LineState::editing;
};

// ---- The line on a console ----

/// What a character shows: a control character as ^ and its letter (^Z), one of the C1 set
/// as M- and that of its seven-bit partner (M-^[), a tab as a blank, the others themselves.
std::u32string shown(std::u32string_view text);

/// The cells that a character takes: 2 for a control character (^Z) and for the wide
/// characters (East Asian Width W and F, the emoji of default emoji presentation, as Unicode 11
/// and the page's terminal count them), 4 for a C1 control (M-^[), 1 for the others, the marks
/// that a terminal draws in no cell among them.
int cell_width(char32_t character);

/// A cell of the console, from the row where the line starts.
struct CellPlace {
    int row = 0;
    int column = 0;
    friend bool operator==(const CellPlace&, const CellPlace&) = default;
};

/// Where each character of the text starts on rows of columns cells, the first row from
/// start_column, then where the cursor stands after the last: a character that does not fit
/// in what is left of a row starts the next one, and a line that fills its last row leaves
/// the cursor at the start of the next. One place per character, then the end's.
std::vector<CellPlace> lay_out(std::u32string_view text, int start_column, int columns);

// ---- UTF-8 ----

/// The characters of UTF-8 text; a byte that is not part of a character is U+FFFD.
std::u32string from_utf8(std::string_view text);
std::string to_utf8(std::u32string_view text);

}  // namespace varnosk::editing

// The line being edited, with no system below it.
#include "editing/line_model.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace varnosk::editing {

namespace {

// Applies keys to one line held as UTF-32 and works out how that line looks on a console.
// key_of_control gives the Key for a control character, press settles what an earlier Esc makes of
// it, and press_now changes the text, the cursor or the place among the answers. The second half
// is free functions with no state: shown, cell_width and lay_out sort characters by the same
// tests, so the cells counted match the text sent out. The last two convert between UTF-8 and the
// model's characters, where one element is one cursor step.
bool is_separator(char32_t character) {
    return character == U' ' || character == U'\t';
}

// A control character shows as a caret and its letter; a tab as one blank.
bool is_control(char32_t character) {
    return (character < 0x20 && character != U'\t') || character == 0x7F;
}

// A control character of the C1 set (U+0080 to U+009F) shows as M- and the caret form of its
// seven-bit partner (U+009B, the terminal's one-character CSI, as M-^[), as cat -v shows it:
// drawn as it is, it would be a command to the terminal.
bool is_c1_control(char32_t character) {
    return character >= 0x80 && character <= 0x9F;
}

struct CodeRange {
    char32_t first;
    char32_t last;
};

// The characters of two cells, as the page's terminal (xterm.js with its Unicode 11 widths)
// draws them: East Asian Width W and F and the emoji of default emoji presentation. Modern VT
// terminals count them the same way. What that terminal draws in no cell (a combining mark, a
// zero-width format character) takes one here: a cell holds one character of the line.
// tools/wide_characters.py writes the table from that terminal's own width function.
constexpr CodeRange wide_characters[] = {
#include "editing/wide_characters.inc"
};

// The search below needs the ranges sorted and apart.
static_assert(std::adjacent_find(std::begin(wide_characters), std::end(wide_characters),
                                 [](const CodeRange& range, const CodeRange& next) {
                                     // Fails on a range written backwards or on two that share a
                                     // character; ranges that only touch, such as 10 to 19 and 20
                                     // to 29, pass.
                                     return range.last < range.first || next.first <= range.last;
                                 }) == std::end(wide_characters));

}  // namespace

std::optional<Key> key_of_control(char32_t control) {
    switch (control) {
        case 0x01:
            return Key{EditKey::home};
        case 0x02:
            return Key{EditKey::left};
        case 0x04:
            // Not mapped to delete_forward here, because the meaning depends on whether the line
            // is empty, which only the model knows.
            return Key{EditKey::control_d};
        case 0x05:
            return Key{EditKey::end};
        case 0x06:
            return Key{EditKey::right};
        case 0x08:
        case 0x7F:
            return Key{EditKey::backspace};
        case 0x09:
            return Key::typed(U'\t');
        case 0x0A:
        case 0x0D:
            return Key{EditKey::enter};
        case 0x0B:
            return Key{EditKey::rub_out_to_end};
        case 0x0E:
            return Key{EditKey::next};
        case 0x10:
            return Key{EditKey::previous};
        case 0x15:
            return Key{EditKey::rub_out_line};
        case 0x17:
            return Key{EditKey::rub_out_word_before};
        case 0x1A:
            return Key::typed(0x1A);
        case 0x1B:
            return Key{EditKey::escape};
        // KeyDecoder passes over a control character that gives nothing, so it leaves no trace in
        // the line.
        default:
            return std::nullopt;
    }
}

LineModel::LineModel(const std::vector<std::u32string>& answers) : answers_(answers) {}

// text_ is declared before cursor_ and so is filled first: the clamp must read text_, since the
// parameter has been moved from by then. A cursor of 9 on "abc" becomes 3.
LineModel::LineModel(const std::vector<std::u32string>& answers, std::u32string text,
                     std::size_t cursor)
    : answers_(answers), text_(std::move(text)), cursor_(std::min(cursor, text_.size())) {}

void LineModel::press(Key key) {
    // The two end states are final, so keys that come after Enter cannot alter the line that was
    // read.
    if (state_ != LineState::editing) {
        return;
    }
    // The flag is cleared before the key is looked at, so an Esc touches one key only. A second
    // Esc sets it again in press_now: Esc Esc b still moves a word left.
    if (std::exchange(after_escape_, false)) {
        // Esc then a key: the key as with Alt.
        if (key.what == EditKey::character) {
            switch (key.character) {
                case U'b':
                case U'B':
                    key = {EditKey::word_left};
                    break;
                case U'f':
                case U'F':
                    key = {EditKey::word_right};
                    break;
                case U'd':
                case U'D':
                    key = {EditKey::rub_out_word_after};
                    break;
                // Any other character is typed as if no Esc had come: Esc x types x.
                default:
                    break;
            }
        } else if (key.what == EditKey::backspace) {
            key = {EditKey::rub_out_word_before};
        }
    }
    press_now(key);
}

// Every case keeps cursor_ between 0 and text_.size(), which the insertions, erasures and word
// searches rely on.
void LineModel::press_now(Key key) {
    switch (key.what) {
        case EditKey::character:
            text_.insert(cursor_, 1, key.character);
            ++cursor_;
            break;
        case EditKey::left:
            // The cursor is unsigned: without the test, a step left from 0 would wrap to a huge
            // index.
            cursor_ -= cursor_ > 0 ? 1 : 0;
            break;
        case EditKey::right:
            cursor_ += cursor_ < text_.size() ? 1 : 0;
            break;
        case EditKey::word_left:
            cursor_ = word_start_before(cursor_);
            break;
        case EditKey::word_right:
            cursor_ = word_end_after(cursor_);
            break;
        case EditKey::home:
            cursor_ = 0;
            break;
        case EditKey::end:
            cursor_ = text_.size();
            break;
        case EditKey::backspace:
            if (cursor_ > 0) {
                erase(cursor_ - 1, cursor_);
            }
            break;
        case EditKey::control_d:
            // With text in the line this goes on to the case below, so at the end of a line that
            // is not empty the key does nothing.
            if (text_.empty()) {
                state_ = LineState::end_of_input;
                break;
            }
            [[fallthrough]];
        case EditKey::delete_forward:
            if (cursor_ < text_.size()) {
                erase(cursor_, cursor_ + 1);
            }
            break;
        case EditKey::rub_out_word_before:
            erase(word_start_before(cursor_), cursor_);
            break;
        case EditKey::rub_out_word_after:
            erase(cursor_, word_end_after(cursor_));
            break;
        case EditKey::rub_out_to_end:
            erase(cursor_, text_.size());
            break;
        case EditKey::rub_out_line:
            erase(0, text_.size());
            break;
        case EditKey::previous:
            // place_ runs from 0 to answers_.size(); at the oldest answer, or with no answers, the
            // key changes nothing.
            if (place_ < answers_.size()) {
                recall(place_ + 1);
            }
            break;
        case EditKey::next:
            if (place_ > 0) {
                recall(place_ - 1);
            }
            break;
        case EditKey::escape:
            after_escape_ = true;
            break;
        case EditKey::enter:
            state_ = LineState::done;
            break;
    }
}

// Needs place to be at most answers_.size(). The typed line is saved only when place 0 is left;
// saving it on a step from 1 to 2 would overwrite it with an answer. With three answers, place 1
// reads index 2 and place 3 reads index 0.
void LineModel::recall(std::size_t place) {
    if (place_ == 0) {
        typed_ = text_;
    }
    place_ = place;
    text_ = place == 0 ? typed_ : answers_[answers_.size() - place];
    cursor_ = text_.size();
}

// Skips the separators just before from, then the word itself. In "12 34" followed by two blanks,
// from 7 goes to 5 and then to 3, so rubbing out the word before leaves "12 ".
std::size_t LineModel::word_start_before(std::size_t from) const {
    while (from > 0 && is_separator(text_[from - 1])) {
        --from;
    }
    while (from > 0 && !is_separator(text_[from - 1])) {
        --from;
    }
    return from;
}

// The mirror of the search above: in "12 34", from 2 passes the blank and stops at 5. At the end
// of the text it returns from unchanged, and the erasure is empty.
std::size_t LineModel::word_end_after(std::size_t from) const {
    while (from < text_.size() && is_separator(text_[from])) {
        ++from;
    }
    while (from < text_.size() && !is_separator(text_[from])) {
        ++from;
    }
    return from;
}

// Needs begin <= end <= text_.size(). Setting the cursor to begin suits every caller, as each
// range starts or ends at the cursor or is the whole line.
void LineModel::erase(std::size_t begin, std::size_t end) {
    text_.erase(begin, end - begin);
    cursor_ = begin;
}

// ---- The line on a console ----

std::u32string shown(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (const char32_t character : text) {
        if (character == U'\t') {
            out += U' ';
        } else if (is_control(character)) {
            out += U'^';
            // 0x1A + 0x40 is 0x5A, the letter Z. For 0x7F the sum would be 0xBF, outside ASCII, so
            // it has its own sign.
            out += character == 0x7F ? U'?' : static_cast<char32_t>(character + 0x40);
        } else if (is_c1_control(character)) {
            out += U"M-^";
            // 0x9B becomes 0x1B and then 0x5B, which is [.
            out += static_cast<char32_t>(character - 0x80 + 0x40);
        } else {
            out += character;
        }
    }
    return out;
}

int cell_width(char32_t character) {
    if (is_control(character)) {
        return 2;
    }
    if (is_c1_control(character)) {
        return 4;
    }
    // Finds the first range that starts after the character, so only the range before it can hold
    // the character. With ranges 10 to 19 and 30 to 39, 25 finds the second, and the first ends at
    // 19: one cell. At the beginning of the table there is no range before to look at.
    const auto* const after =
        std::upper_bound(std::begin(wide_characters), std::end(wide_characters), character,
                         [](char32_t code, const CodeRange& range) { return code < range.first; });
    return after != std::begin(wide_characters) && character <= (after - 1)->last ? 2 : 1;
}

std::vector<CellPlace> lay_out(std::u32string_view text, int start_column, int columns) {
    std::vector<CellPlace> places;
    places.reserve(text.size() + 1);
    CellPlace at{0, start_column};
    for (const char32_t character : text) {
        const int width = cell_width(character);
        // With 10 columns and the cursor at 9, a two-cell character goes to the next row and
        // leaves the last cell empty. The test for column 0 keeps a character wider than the whole
        // row where it is, since a new row would give it no more room.
        if (at.column + width > columns && at.column > 0) {
            at = {at.row + 1, 0};
        }
        places.push_back(at);
        at.column += width;
    }
    // In the loop a full row is left only when another character comes, so the end needs its own
    // step: 80 one-cell characters from column 0 in 80 columns end at row 1, column 0.
    if (at.column >= columns) {
        at = {at.row + 1, 0};
    }
    places.push_back(at);
    return places;
}

// ---- UTF-8 ----

std::u32string from_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t character = 0;
        char32_t least = 0;  // the smallest character of this length: a longer form is invalid
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those from 0xF5 on only
        // characters above 0x10FFFF. They and stray continuation bytes leave length at 0.
        if (lead < 0x80) {
            length = 1;
            character = lead;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            character = lead & 0x1FU;
            least = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            character = lead & 0x0FU;
            least = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            character = lead & 0x07U;
            least = 0x10000;
        }
        // The length is checked against the text first, so the loop never reads past its end.
        bool whole = length > 0 && at + length <= text.size();
        for (std::size_t i = 1; whole && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            whole = (next & 0xC0U) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            character = (character << 6) | (next & 0x3FU);
        }
        // Refuses what the lead byte alone cannot show: E0 80 80 gives 0, below 0x800; ED A0 80
        // gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
        if (whole && character >= least && character <= 0x10FFFF &&
            (character < 0xD800 || character > 0xDFFF)) {
            out += character;
            at += length;
        } else {
            out += U'\uFFFD';
            // Only one byte is passed over, so a good character after a broken one survives: E2 41
            // gives U+FFFD and then A. KeyDecoder's character_at steps on in the same way.
            ++at;
        }
    }
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t character : text) {
        // Surrogates and values above 0x10FFFF have no UTF-8 form; replacing them first keeps the
        // branches below to at most four bytes.
        if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
            character = U'\uFFFD';
        }
        if (character < 0x80) {
            out += static_cast<char>(character);
        } else if (character < 0x800) {
            out += static_cast<char>(0xC0 | (character >> 6));
            out += static_cast<char>(0x80 | (character & 0x3F));
        } else if (character < 0x10000) {
            // The lead byte takes the top bits and each later byte six more: 0x20AC gives E2, 82,
            // AC.
            out += static_cast<char>(0xE0 | (character >> 12));
            out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (character & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (character >> 18));
            out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (character & 0x3F));
        }
    }
    return out;
}

}  // namespace varnosk::editing

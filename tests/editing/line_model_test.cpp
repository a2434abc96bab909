// The line being edited: the key cases of tests/editing/line_cases.txt, the layout of a line on
// a console, and its UTF-8.
#include "editing/line_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "editing/line_cases.hpp"
#include "editing/terminal_keys.hpp"

namespace {

using varnosk::editing::CellPlace;
using varnosk::editing::Key;
using varnosk::editing::LineModel;
using varnosk::editing::LineState;

// The table, built into the test so that a runner under an emulator needs no path to the tree.
constexpr std::string_view line_cases =
#include "line_cases.inc"
    ;

// ---- The table, through a VT terminal's key decoder ----

const char* ending_name(LineState state) {
    switch (state) {
        case LineState::editing:
            return "editing";
        case LineState::done:
            return "done";
        case LineState::end_of_input:
            return "end";
    }
    return "?";
}

const char* ending_name(varnosk::line_cases::Ending ending) {
    using varnosk::line_cases::Ending;
    return ending == Ending::done ? "done" : ending == Ending::end_of_input ? "end" : "editing";
}

TEST(LineModel, EveryKeyCaseOfTheTable) {
    std::vector<std::string> errors;
    const std::vector<varnosk::line_cases::Case> cases =
        varnosk::line_cases::parse(line_cases, errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    ASSERT_FALSE(cases.empty());
    const std::vector<std::u32string> none;
    for (const varnosk::line_cases::Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        ASSERT_FALSE(sample.steps.empty());
        std::optional<LineModel> model;
        model.emplace(sample.answers);
        varnosk::editing::KeyDecoder decoder;
        std::vector<Key> keys;
        for (const varnosk::line_cases::Step& step : sample.steps) {
            if (step.line) {
                model.emplace(sample.answers, step.line->text, step.line->cursor);
            }
            if (step.next_line) {
                model.emplace(none);  // the next question, which has no earlier answers
            }
            decoder.feed(step.keys, keys);
            std::size_t pressed = 0;
            while (pressed < keys.size() && model->state() == LineState::editing) {
                model->press(keys[pressed++]);
            }
            keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(pressed));
            SCOPED_TRACE("the case's step ending at line " + std::to_string(step.source_line));
            EXPECT_EQ(varnosk::line_cases::marked(model->text(), model->cursor()),
                      varnosk::line_cases::marked(step.then.text, step.then.cursor));
            EXPECT_EQ(model->place(), step.place);
            EXPECT_STREQ(ending_name(model->state()), ending_name(step.ending));
        }
    }
}

// The table's reader itself: a misspelt key or field is an error, not a case that passes.
TEST(LineModel, TheTablesReaderRefusesWhatItDoesNotKnow) {
    std::vector<std::string> errors;
    varnosk::line_cases::parse("case one\nkeys Lefft\nthen \"|\" dnoe\nlien \"x\"\n", errors);
    EXPECT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
}

// ---- The line on a console ----

std::vector<CellPlace> places(std::u32string_view text, int start, int columns) {
    return varnosk::editing::lay_out(text, start, columns);
}

TEST(LineLayout, WrapsAtTheWidthAndLeavesAFullRowsCursorOnTheNext) {
    // Five columns, from column 3: two characters on the first row, then whole rows.
    EXPECT_EQ(places(U"abcdefg", 3, 5),
              (std::vector<CellPlace>{
                  {0, 3},
                  {0, 4},
                  {1, 0},
                  {1, 1},
                  {1, 2},
                  {1, 3},
                  {1, 4},
                  {2, 0}
    }));
    EXPECT_EQ(places(U"", 2, 5), (std::vector<CellPlace>{
                                     {0, 2}
    }));
    EXPECT_EQ(places(U"ab", 3, 5), (std::vector<CellPlace>{
                                       {0, 3},
                                       {0, 4},
                                       {1, 0}
    }));
}

TEST(LineLayout, AWideCharacterOrAControlsCaretThatDoesNotFitStartsTheNextRow) {
    EXPECT_EQ(places(U"a\u6708b", 3, 5), (std::vector<CellPlace>{
                                             {0, 3},
                                             {1, 0},
                                             {1, 2},
                                             {1, 3}
    }));
    EXPECT_EQ(places(U"\x1a", 4, 5), (std::vector<CellPlace>{
                                         {1, 0},
                                         {1, 2}
    }));
    EXPECT_EQ(varnosk::editing::shown(U"1\x1a\x7f"), U"1^Z^?");
    // A C1 control drawn raw would be a command to the terminal (U+009B is its CSI).
    EXPECT_EQ(varnosk::editing::shown(U"1\u009b2J\u0085"), U"1M-^[2JM-^E");
    EXPECT_EQ(varnosk::editing::cell_width(U'\u009b'), 4);
    EXPECT_EQ(varnosk::editing::cell_width(U'\u00a0'), 1);
    EXPECT_EQ(varnosk::editing::cell_width(U'\U0001F52D'), 2);
    EXPECT_EQ(varnosk::editing::cell_width(U'\u00B0'), 1);
}

void expect_cells(std::u32string_view characters, int cells) {
    for (const char32_t character : characters) {
        EXPECT_EQ(varnosk::editing::cell_width(character), cells)
            << "U+" << std::hex << static_cast<std::uint32_t>(character);
    }
}

// The widths that the page's terminal draws (xterm.js with Unicode 11's widths), at the edges
// of ranges where a table of broad blocks went wrong; the controls keep their caret forms' widths.
TEST(LineLayout, CellWidthsAreThoseOfUnicode11) {
    expect_cells(U"a~\u00A0\u00B0\t\uFF61\U0003FFFE\U0010FFFF", 1);  // ASCII, Latin-1, a tab
    expect_cells(U"\x01\x1b\x7f", 2);                                // ^A ^[ ^?
    expect_cells(U"\u0080\u009B\u009F", 4);                          // M-^@ M-^[ M-^_
    // CJK, Hangul, kana and the wide ones next to the combining marks among them.
    expect_cells(
        U"\u4E00\u6708\u9FFF\uAC00\uD7A3\u1100\u115F\u3029\u302E\u309B\U00020000"
        U"\U0003FFFD",
        2);
    expect_cells(U"\uD7A4\u1160", 1);
    // Emoji of default emoji presentation, and Unicode 11's wide forms outside the CJK blocks.
    expect_cells(
        U"\U0001F680\U0001F6C5\u231A\u231B\u26A1\u2705\u274C\u2B50\U0001F004\U0001F191"
        U"\U0001F19A\u2614\u2648\u2653\u26BD\u2B1B\u2B55\u27BF\U0001F52D\U0001F9FF",
        2);
    expect_cells(U"\uA960\uA97C\uFE10\uFE19\uFE50\uFE6B\U00017000\U0001B000\U0001B150\U00016FE0",
                 2);
    // Emoji of text presentation, and narrow or unassigned code points among wide ones.
    expect_cells(
        U"\u2600\u2764\u2B51\uA97D\U0001F321\U0001F32C\U0001F336\U0001F53E\U0001F54A"
        U"\U0001F5A5\U0001F5FA\U0001F900\U0001F90C\U0001F6C6",
        1);
    // What the terminal draws in no cell takes one: a cell holds one character of the line.
    expect_cells(U"\u302A\u302D\u3099\u309A\u0301\u200B", 1);
}

// ---- UTF-8 ----

TEST(LineUtf8, RoundTripsEveryLengthAndReplacesWhatIsNotUtf8) {
    const std::u32string all = U"a\u00B0\u6708\U0001F52D";
    EXPECT_EQ(varnosk::editing::from_utf8(varnosk::editing::to_utf8(all)), all);
    EXPECT_EQ(varnosk::editing::to_utf8(all), "a\xC2\xB0\xE6\x9C\x88\xF0\x9F\x94\xAD");
    // A stray continuation, an overlong form, a surrogate, a cut sequence.
    EXPECT_EQ(varnosk::editing::from_utf8("\x80"
                                          "1\xC0\xAF"
                                          "2\xED\xA0\x80"
                                          "3\xE6\x9C"),
              U"\uFFFD1\uFFFD\uFFFD2\uFFFD\uFFFD\uFFFD3\uFFFD\uFFFD");
}

}  // namespace

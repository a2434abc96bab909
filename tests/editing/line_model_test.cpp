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

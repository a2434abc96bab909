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

namespace {

using varnosk::editing::CellPlace;
using varnosk::editing::EditKey;
using varnosk::editing::Key;
using varnosk::editing::key_of_control;
using varnosk::editing::LineModel;
using varnosk::editing::LineState;

// The table, built into the test so that a runner under an emulator needs no path to the tree.
constexpr std::string_view line_cases =
#include "line_cases.inc"
    ;

// ---- Reading the table ----

// One word of a table line: a name, or quoted text with its escapes undone.
struct Word {
    std::u32string text;
    bool quoted = false;
};

std::vector<Word> words_of(std::string_view line) {
    std::vector<Word> words;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos) {
            return words;
        }
        Word word;
        if (line[at] != '"') {
            const std::size_t end = std::min(line.find(' ', at), line.size());
            word.text = varnosk::editing::from_utf8(line.substr(at, end - at));
            words.push_back(word);
            at = end;
            continue;
        }
        word.quoted = true;
        std::string bytes;
        for (++at; at < line.size() && line[at] != '"'; ++at) {
            if (line[at] != '\\' || at + 1 == line.size()) {
                bytes += line[at];
                continue;
            }
            const char escaped = line[++at];
            if (escaped == 't') {
                bytes += '\t';
            } else if (escaped == 'u') {
                const std::size_t close = line.find('}', at);
                const auto code =
                    std::stoul(std::string(line.substr(at + 2, close - at - 2)), nullptr, 16);
                bytes += varnosk::editing::to_utf8(std::u32string(1, static_cast<char32_t>(code)));
                at = close;
            } else if (escaped == '|') {
                bytes += '\x01';  // a bar that is text, not the cursor
            } else {
                bytes += escaped;
            }
        }
        ++at;
        word.text = varnosk::editing::from_utf8(bytes);
        words.push_back(word);
    }
}

// A line with its cursor marked.
struct MarkedLine {
    std::u32string text;
    std::size_t cursor = 0;
};

MarkedLine unmark(std::u32string marked) {
    const std::size_t bar = marked.find(U'|');
    MarkedLine line{marked, marked.size()};
    if (bar != std::u32string::npos) {
        line.text.erase(bar, 1);
        line.cursor = bar;
    }
    for (char32_t& character : line.text) {
        character = character == 1 ? U'|' : character;
    }
    return line;
}

std::string marked(const std::u32string& text, std::size_t cursor) {
    std::u32string with_bar = text;
    with_bar.insert(std::min(cursor, with_bar.size()), 1, U'|');
    return varnosk::editing::to_utf8(with_bar);
}

// A key of the table by its name; nothing when the name is not one.
std::optional<Key> key_named(std::string_view name) {
    static const std::vector<std::pair<std::string_view, Key>> named = {
        {     "Left",           {EditKey::left}},
        {    "Right",          {EditKey::right}},
        {     "Home",           {EditKey::home}},
        {      "End",            {EditKey::end}},
        {       "Up",       {EditKey::previous}},
        {     "Down",           {EditKey::next}},
        {"Backspace",      {EditKey::backspace}},
        {   "Delete", {EditKey::delete_forward}},
        {    "Enter",          {EditKey::enter}},
        {      "Esc",         {EditKey::escape}},
        {   "C-Left",      {EditKey::word_left}},
        {  "C-Right",     {EditKey::word_right}},
    };
    for (const auto& [key_name, key] : named) {
        if (name == key_name) {
            return key;
        }
    }
    if (name.size() == 3 && name.starts_with("C-") && name[2] >= 'a' && name[2] <= 'z') {
        // A control character without a meaning is pressed as no key at all.
        return key_of_control(static_cast<char32_t>(name[2] - 'a' + 1))
            .value_or(Key{EditKey::character, 0});
    }
    return std::nullopt;
}

// One case of the table: its steps, each keys and what they leave.
struct Step {
    std::optional<MarkedLine> line;  // set again before the keys
    std::vector<Key> keys;
    MarkedLine then;
    std::size_t place = 0;
    LineState state = LineState::editing;
    int source_line = 0;
};

struct Case {
    std::string name;
    std::vector<std::u32string> answers;  // oldest first, as the model takes them
    std::vector<Step> steps;
};

std::vector<Case> parse_cases(std::string_view text, std::vector<std::string>& errors) {
    std::vector<Case> cases;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    Step step;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string field = line.substr(0, space);
        const std::vector<Word> words =
            words_of(space == std::string::npos ? "" : std::string_view(line).substr(space));
        const auto fail = [&](const std::string& why) {
            errors.push_back("line " + std::to_string(number) + ": " + why);
        };
        if (field == "case") {
            cases.push_back({line.substr(space + 1), {}, {}});
            step = {};
            continue;
        }
        if (cases.empty()) {
            fail("a field before the first case");
            continue;
        }
        Case& current = cases.back();
        if (field == "answers") {
            for (const Word& word : words) {
                current.answers.insert(current.answers.begin(), unmark(word.text).text);
            }
        } else if (field == "line" && words.size() == 1 && words[0].quoted) {
            step.line = unmark(words[0].text);
        } else if (field == "keys") {
            for (const Word& word : words) {
                if (word.quoted) {
                    for (const char32_t character : unmark(word.text).text) {
                        step.keys.push_back(Key::typed(character));
                    }
                } else if (const std::optional<Key> key =
                               key_named(varnosk::editing::to_utf8(word.text))) {
                    if (key->what != EditKey::character || key->character != 0) {
                        step.keys.push_back(*key);
                    }
                } else {
                    fail("no key is named " + varnosk::editing::to_utf8(word.text));
                }
            }
        } else if (field == "then" && !words.empty() && words[0].quoted) {
            step.then = unmark(words[0].text);
            step.source_line = number;
            for (std::size_t i = 1; i < words.size(); ++i) {
                const std::string word = varnosk::editing::to_utf8(words[i].text);
                if (word == "recall" && i + 1 < words.size()) {
                    step.place = std::stoul(varnosk::editing::to_utf8(words[++i].text));
                } else if (word == "done") {
                    step.state = LineState::done;
                } else if (word == "end") {
                    step.state = LineState::end_of_input;
                } else {
                    fail("then takes recall N, done or end, not " + word);
                }
            }
            current.steps.push_back(step);
            step = {};
        } else {
            fail("not a field of a case: " + line);
        }
    }
    return cases;
}

const char* state_name(LineState state) {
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

TEST(LineModel, EveryKeyCaseOfTheTable) {
    std::vector<std::string> errors;
    const std::vector<Case> cases = parse_cases(line_cases, errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    ASSERT_FALSE(cases.empty());
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        ASSERT_FALSE(sample.steps.empty());
        std::optional<LineModel> model;
        model.emplace(sample.answers);
        for (const Step& step : sample.steps) {
            if (step.line) {
                model.emplace(sample.answers, step.line->text, step.line->cursor);
            }
            for (const Key& key : step.keys) {
                model->press(key);
            }
            SCOPED_TRACE("the case's step ending at line " + std::to_string(step.source_line));
            EXPECT_EQ(marked(model->text(), model->cursor()),
                      marked(step.then.text, step.then.cursor));
            EXPECT_EQ(model->place(), step.place);
            EXPECT_STREQ(state_name(model->state()), state_name(step.state));
        }
    }
}

// The table's reader itself: a misspelt key or field is an error, not a case that passes.
TEST(LineModel, TheTablesReaderRefusesWhatItDoesNotKnow) {
    std::vector<std::string> errors;
    parse_cases("case one\nkeys Lefft\nthen \"|\" dnoe\nlien \"x\"\n", errors);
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

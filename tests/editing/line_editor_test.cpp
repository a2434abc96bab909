// The editor's part that every port shares: the lines read, the answers filed under their
// questions and recalled, over a front end that types what it is given.
#include "editing/line_editor.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using varnosk::editing::EditKey;
using varnosk::editing::Key;
using varnosk::editing::KeyFrontEnd;
using varnosk::editing::LineEditor;
using varnosk::editing::LineModel;
using varnosk::editing::LineState;

// Types each line's keys; a system that keeps the answers itself when keeping is given.
struct ScriptedFrontEnd : KeyFrontEnd {
    std::deque<std::vector<Key>> lines;
    std::vector<std::u32string> recalled;  // what Up brought back at each line, newest first
    std::vector<std::pair<std::string, std::string>>* kept = nullptr;

    void edit(LineModel& line) override {
        LineModel probe = line;
        probe.press({EditKey::previous});
        recalled.push_back(probe.text());
        if (lines.empty()) {
            line.press({EditKey::control_d});
            return;
        }
        for (const Key& key : lines.front()) {
            line.press(key);
        }
        lines.pop_front();
    }
    std::optional<std::vector<std::string>> kept_answers(const std::string& question) override {
        if (kept == nullptr) {
            return std::nullopt;
        }
        std::vector<std::string> answers;
        for (const auto& [asked, answer] : *kept) {
            if (asked == question) {
                answers.push_back(answer);
            }
        }
        return answers;
    }
    void keep(const std::string& question, std::string_view answer) override {
        if (kept != nullptr) {
            kept->emplace_back(question, answer);
        }
    }
};

std::vector<Key> typed(std::u32string_view text) {
    std::vector<Key> keys;
    for (const char32_t character : text) {
        keys.push_back(Key::typed(character));
    }
    keys.push_back({EditKey::enter});
    return keys;
}

std::string read_line(LineEditor& editor, std::size_t buffer_size = 64) {
    std::string line;
    std::vector<char> buffer(buffer_size);
    while (!line.ends_with('\n')) {
        const std::size_t got = editor.read_some(buffer.data(), buffer.size());
        if (got == 0) {
            return line;
        }
        line.append(buffer.data(), got);
    }
    return line;
}

TEST(LineEditor, FilesEachAnswerOnceUnderItsQuestionButNotABlankLine) {
    auto owned = std::make_unique<ScriptedFrontEnd>();
    ScriptedFrontEnd& front = *owned;
    front.lines = {typed(U"15"), typed(U"  "), typed(U"15"), typed(U"16"), typed(U"1997")};
    LineEditor editor(std::move(owned), std::nullopt);
    editor.set_question("enter day");
    EXPECT_EQ(read_line(editor), "15\n");
    EXPECT_EQ(read_line(editor), "  \n");  // read as typed, filed not
    EXPECT_EQ(read_line(editor), "15\n");
    EXPECT_EQ(read_line(editor), "16\n");
    editor.set_question("enter year");
    EXPECT_EQ(read_line(editor), "1997\n");
    // Up at each line: nothing, then 15 (the blank and the repeat filed not), then 16 newest.
    EXPECT_EQ(front.recalled, (std::vector<std::u32string>{U"", U"15", U"15", U"15", U""}));
    editor.set_question("enter day");
    EXPECT_EQ(read_line(editor), "");  // the script has ended: Ctrl-D
    EXPECT_EQ(front.recalled.back(), U"16");
    EXPECT_EQ(editor.read_some(nullptr, 0), 0u);  // and every read after it
}

TEST(LineEditor, GivesALongLineInPiecesAsUtf8AndFilesWhatStandsBeforeCtrlZ) {
    std::vector<std::pair<std::string, std::string>> kept = {
        {"enter day", "14"}
    };
    auto owned = std::make_unique<ScriptedFrontEnd>();
    ScriptedFrontEnd& front = *owned;
    front.kept = &kept;
    front.lines = {typed(U"45\u00B0 \U0001F52D"), typed(U"12\x1A"
                                                        U"3")};
    LineEditor editor(std::move(owned), std::nullopt);
    editor.set_question("enter day");
    EXPECT_EQ(read_line(editor, 3), "45\xC2\xB0 \xF0\x9F\x94\xAD\n");
    EXPECT_EQ(read_line(editor),
              "12\x1A"
              "3\n");
    // The system's own answers were recalled; the new ones were handed to it to keep.
    EXPECT_EQ(front.recalled[0], U"14");
    EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::string>>{
                        {"enter day",                          "14"},
                        {"enter day", "45\xC2\xB0 \xF0\x9F\x94\xAD"},
                        {"enter day",                          "12"}
    }));
}

}  // namespace

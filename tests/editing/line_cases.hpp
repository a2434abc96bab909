// The reader of tests/editing/line_cases.txt, the key cases that every front end of the line
// editor is checked against: the model's own test, and each port's through its real terminal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editing/line_model.hpp"

namespace varnosk::line_cases {

/// A line with its cursor.
struct MarkedLine {
    std::u32string text;
    std::size_t cursor = 0;
};

enum class Ending { editing, done, end_of_input };

/// Keys and what they leave.
struct Step {
    std::optional<MarkedLine> line;  ///< the line set again before the keys
    bool next_line = false;          ///< the keys left after Enter begin the next question's line
    std::optional<int> width;        ///< the terminal's new width, before the keys
    std::string keys;                ///< the bytes that a VT terminal (an xterm) sends for them
    MarkedLine then;
    std::size_t place = 0;
    Ending ending = Ending::editing;
    int source_line = 0;
};

struct Case {
    std::string name;
    std::vector<std::u32string> answers;  ///< oldest first, as the model takes them
    std::vector<std::string> skipped;     ///< the ports whose terminal keeps the keys to itself
    std::vector<Step> steps;
};

/// The bytes of a key by its name; nothing when no key is named so.
inline std::optional<std::string> key_bytes(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> named[] = {
        {       "Left","\x1b[D"                       },
        {      "Right",    "\x1b[C"},
        {       "Home",    "\x1b[H"},
        {        "End",    "\x1b[F"},
        {   "SS3-Home",    "\x1bOH"},
        {    "SS3-End",    "\x1bOF"},
        {      "Home~",   "\x1b[1~"},
        {       "End~",   "\x1b[4~"},
        {         "Up",    "\x1b[A"},
        {       "Down",    "\x1b[B"},
        {  "Backspace",      "\x7f"},
        {     "Delete",   "\x1b[3~"},
        {      "Enter",        "\r"},
        {        "Esc",      "\x1b"},
        {     "C-Left", "\x1b[1;5D"},
        {    "C-Right", "\x1b[1;5C"},
        {     "A-Left", "\x1b[1;3D"},
        {    "A-Right", "\x1b[1;3C"},
        {        "A-b",
         "\x1b"
         "b"                       },
        {        "A-f",
         "\x1b"
         "f"                       },
        {        "A-d",
         "\x1b"
         "d"                       },
        {"A-Backspace",  "\x1b\x7f"},
        {"Paste-begin", "\x1b[200~"},
        {  "Paste-end", "\x1b[201~"},
    };
    for (const auto& [key_name, bytes] : named) {
        if (name == key_name) {
            return std::string(bytes);
        }
    }
    if (name.size() == 3 && name.starts_with("C-") && name[2] >= 'a' && name[2] <= 'z') {
        return std::string(1, static_cast<char>(name[2] - 'a' + 1));
    }
    return std::nullopt;
}

/// One word of a table line: a name, or quoted text with its escapes undone (a bar that is
/// text, not the cursor, as character 1).
struct Word {
    std::u32string text;
    bool quoted = false;
};

inline std::vector<Word> words_of(std::string_view line) {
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
            word.text = editing::from_utf8(line.substr(at, end - at));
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
            } else if (escaped == 'n') {
                bytes += '\n';
            } else if (escaped == 'u') {
                const std::size_t close = line.find('}', at);
                const auto code =
                    std::stoul(std::string(line.substr(at + 2, close - at - 2)), nullptr, 16);
                bytes += editing::to_utf8(std::u32string(1, static_cast<char32_t>(code)));
                at = close;
            } else if (escaped == '|') {
                bytes += '\x01';
            } else {
                bytes += escaped;
            }
        }
        ++at;
        word.text = editing::from_utf8(bytes);
        words.push_back(word);
    }
}

inline MarkedLine unmark(std::u32string marked) {
    const std::size_t bar = marked.find(U'|');
    MarkedLine line{marked, marked.size()};
    if (bar != std::u32string::npos) {
        line.text.erase(bar, 1);
        line.cursor = bar;
    }
    std::replace(line.text.begin(), line.text.end(), U'\x01', U'|');
    return line;
}

/// The line with a bar at its cursor, for messages.
inline std::string marked(const std::u32string& text, std::size_t cursor) {
    std::u32string with_bar = text;
    with_bar.insert(std::min(cursor, with_bar.size()), 1, U'|');
    return editing::to_utf8(with_bar);
}

/// The table's cases; what it cannot read goes to errors, with its line number.
inline std::vector<Case> parse(std::string_view text, std::vector<std::string>& errors) {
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
            cases.push_back({line.substr(space + 1), {}, {}, {}});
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
        } else if (field == "skip" && !words.empty()) {
            for (const Word& word : words) {
                current.skipped.push_back(editing::to_utf8(word.text));
            }
        } else if (field == "line" && words.size() == 1 && words[0].quoted) {
            step.line = unmark(words[0].text);
        } else if (field == "next" && words.empty()) {
            step.next_line = true;
        } else if (field == "width" && words.size() == 1) {
            step.width = std::stoi(editing::to_utf8(words[0].text));
        } else if (field == "keys") {
            for (const Word& word : words) {
                if (word.quoted) {
                    std::u32string typed = unmark(word.text).text;
                    step.keys += editing::to_utf8(typed);
                } else if (const std::optional<std::string> bytes =
                               key_bytes(editing::to_utf8(word.text))) {
                    step.keys += *bytes;
                } else {
                    fail("no key is named " + editing::to_utf8(word.text));
                }
            }
        } else if (field == "then" && !words.empty() && words[0].quoted) {
            step.then = unmark(words[0].text);
            step.source_line = number;
            for (std::size_t i = 1; i < words.size(); ++i) {
                const std::string word = editing::to_utf8(words[i].text);
                if (word == "recall" && i + 1 < words.size()) {
                    step.place = std::stoul(editing::to_utf8(words[++i].text));
                } else if (word == "done") {
                    step.ending = Ending::done;
                } else if (word == "end") {
                    step.ending = Ending::end_of_input;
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

}  // namespace varnosk::line_cases

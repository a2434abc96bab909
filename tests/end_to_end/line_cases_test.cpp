// Every key case of tests/editing/line_cases.txt at a terminal: the keys typed as an xterm sends
// them, through a pseudo-terminal, and the line read off the screen of an in-process terminal.
#include "tests/editing/line_cases.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue_driver.hpp"
#include "editing/line_model.hpp"

namespace varnosk::end_to_end {
namespace {

constexpr Milliseconds case_timeout{10000};
// The questions whose lines the cases edit, in the order the dialogue asks them.
constexpr std::string_view questions[] = {first_prompt, zone_prompt, year_prompt};
constexpr std::string_view first_question_key = "enter local time in hours,mins";

std::vector<line_cases::Case> table() {
    std::ifstream in(VARNOSK_LINE_CASES, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> errors;
    std::vector<line_cases::Case> cases = line_cases::parse(text, errors);
    if (!errors.empty() || cases.empty()) {
        ADD_FAILURE() << "the table " << VARNOSK_LINE_CASES
                      << " cannot be read: " << ::testing::PrintToString(errors);
    }
    return cases;
}

// The rows that a line takes at the width, each as the screen shows it.
std::vector<std::u32string> rows_of(const std::u32string& text, int columns) {
    const std::vector<editing::CellPlace> places = editing::lay_out(text, 0, columns);
    std::vector<std::u32string> rows(1);
    for (std::size_t index = 0; index < text.size(); ++index) {
        rows.resize(static_cast<std::size_t>(places[index].row) + 1);
        rows.back() += editing::shown(std::u32string(1, text[index]));
    }
    for (std::u32string& row : rows) {
        std::replace(row.begin(), row.end(), U'\t', U' ');
        row.erase(row.find_last_not_of(U' ') + 1);
    }
    return rows;
}

std::string typed_line(const line_cases::MarkedLine& line) {
    std::string keys(1, '\x15');  // Ctrl-U: from an empty line
    keys += editing::to_utf8(line.text);
    for (std::size_t i = line.cursor; i < line.text.size(); ++i) {
        keys += "\x1b[D";
    }
    return keys;
}

}  // namespace
}  // namespace varnosk::end_to_end

namespace varnosk::line_cases {
void PrintTo(const Case& sample, std::ostream* out) {
    *out << sample.name;
}
}  // namespace varnosk::line_cases

namespace varnosk::end_to_end {
namespace {

class LineCasesAtTheTerminal : public ::testing::TestWithParam<line_cases::Case> {};

TEST_P(LineCasesAtTheTerminal, ShowAndReadWhatTheModelSays) {
    const line_cases::Case& sample = GetParam();
    // Under wine, the Windows program at wine's console, which turns the terminal's keys into
    // the console's key events.
    const bool windows =
        std::string_view(VARNOSK_PROGRAM_EMULATOR).find("wine") != std::string_view::npos;
    const std::string port = windows ? "windows" : "posix";
    if (std::find(sample.skipped.begin(), sample.skipped.end(), port) != sample.skipped.end()) {
        GTEST_SKIP() << "the " << port << " port's terminal keeps these keys to itself";
    }
    const TemporaryFolder folder;
    const std::string history = folder.path("history");
    {
        std::ofstream file(history, std::ios::binary);
        file << "varnosk answer history 1\n";
        for (const std::u32string& answer : sample.answers) {
            file << first_question_key << '\t' << editing::to_utf8(answer) << '\n';
        }
    }
    TerminalSession session({
        Variable{"VARNOSK_HISTORY", windows ? folder.wine_path("history") : history}
    });
    VirtualTerminal& screen = session.screen();
    const auto wait_until = [&](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + case_timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline || !session.pump(Milliseconds(50))) {
                return condition();
            }
        }
        return true;
    };
    const auto editor_reads = [&] {
        return (session.process().terminal_settings().c_lflag & ICANON) == 0;
    };
    // The question's line, found before a resize can cut it.
    std::optional<int> prompt;
    const auto find_prompt = [&](std::string_view text) {
        return wait_until([&] { return (prompt = screen.find_line(text)).has_value(); });
    };
    ASSERT_TRUE(find_prompt(first_prompt));
    ASSERT_TRUE(wait_until(editor_reads));
    std::size_t question = 0;
    int columns = TerminalSession::columns;
    for (const line_cases::Step& step : sample.steps) {
        SCOPED_TRACE("the case's step ending at line " + std::to_string(step.source_line));
        if (step.width) {
            columns = *step.width;
            session.process().resize(TerminalSession::rows, columns);
            screen.resize(TerminalSession::rows, columns);
        }
        if (step.next_line) {
            ++question;
            ASSERT_TRUE(find_prompt(questions[question]));
        }
        if (step.line) {
            session.process().type(typed_line(*step.line));
        }
        session.process().type(step.keys);
        if (step.ending == line_cases::Ending::end_of_input) {
            const std::optional<Ending> ending = session.finish(case_timeout);
            ASSERT_TRUE(ending) << "the program did not end";
            EXPECT_TRUE(ending->exited_with(0)) << ending->describe();
            return;
        }
        const std::vector<std::u32string> rows = rows_of(step.then.text, columns);
        const editing::CellPlace cursor =
            editing::lay_out(step.then.text, 0, columns)[step.then.cursor];
        std::string shown;
        const auto line_shown = [&] {
            const int first_row = *prompt + 1 - screen.first_screen_line();
            shown.clear();
            bool same = true;
            for (std::size_t row = 0; row < rows.size() + 1; ++row) {
                const int at = first_row + static_cast<int>(row);
                const std::u32string characters =
                    at < screen.rows() ? screen.row_characters(at) : std::u32string();
                shown += editing::to_utf8(characters) + "\n";
                // The row after the line is blank while it is edited (nothing left of longer
                // text drawn before), the next question's once it is read.
                same = same && (row < rows.size() ? characters == rows[row]
                                                  : step.ending == line_cases::Ending::done ||
                                                        characters.empty());
            }
            const auto [cursor_row, cursor_column] = screen.cursor();
            if (step.ending == line_cases::Ending::done) {
                return same && cursor_row >= first_row + static_cast<int>(rows.size());
            }
            // libvterm 0.1's widths are an older Unicode's than the line editor's (11): the
            // cases keep to characters (🚀 among them) whose width both count alike.
            return same && editor_reads() && cursor_row == first_row + cursor.row &&
                   cursor_column == cursor.column;
        };
        EXPECT_TRUE(wait_until(line_shown))
            << "expected " << line_cases::marked(step.then.text, step.then.cursor) << " at ("
            << cursor.row << ", " << cursor.column << "), the screen shows\n"
            << shown << "with the cursor at (" << screen.cursor().first << ", "
            << screen.cursor().second << ")\n"
            << screen.dump();
    }
}

std::string name_of(const ::testing::TestParamInfo<line_cases::Case>& info) {
    std::string name;
    for (const char c : info.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, LineCasesAtTheTerminal, ::testing::ValuesIn(table()), name_of);

}  // namespace
}  // namespace varnosk::end_to_end

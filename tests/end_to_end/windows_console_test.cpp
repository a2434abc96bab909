// The Windows program's line editor under wine, at a pseudo-terminal: wine's console turns the
// keys typed here into key records and draws the console on the terminal. Every step types its
// keys as wine takes them from a terminal and waits for the screen and the cursor it expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue_driver.hpp"

namespace varnosk::end_to_end {
namespace {

// Long: the machine may be busy, and a step's wait ends as soon as its screen is there.
constexpr Milliseconds deadline{30000};

// wine 8 takes Home and End from the terminal only in the forms of keys::home and keys::end.
using namespace keys;
constexpr std::string_view escape_b =
    "\x1b"
    "b";

// The program under wine with its history in the file given (wine's name for it), or none.
// wine decodes the terminal's bytes by the locale, and this terminal is UTF-8 whatever the
// locale of whoever runs the tests (none at all on a fresh machine).
class WineConsole {
  public:
    explicit WineConsole(const std::string& history = "",
                         const std::optional<std::string>& input_file = std::nullopt)
        : session_(
              {
                  {"VARNOSK_HISTORY",   history},
                  {         "LC_ALL", "C.UTF-8"}
    },
              input_file) {}

    TerminalSession& session() { return session_; }
    const VirtualTerminal& screen() { return session_.screen(); }
    void type(std::string_view keys) { session_.process().type(keys); }

    // Moves output to the screen until the condition holds; false at the deadline or the end.
    bool wait_until(const std::function<bool()>& condition) {
        const auto stop = std::chrono::steady_clock::now() + deadline;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > stop || !session_.pump(Milliseconds(20))) {
                return condition();
            }
        }
        return true;
    }

    // Waits for the prompt's occurrence-th line, the cursor below it, and for the console to
    // read key by key: wine turns the terminal's own echo and line mode off at the program's
    // first read only, and a key typed before that would be echoed by the terminal as well.
    bool wait_for_prompt(std::string_view prompt, int occurrence = 1) {
        return wait_until([&] {
            return answer_row(prompt, occurrence).has_value() &&
                   (session_.process().terminal_settings().c_lflag & (ECHO | ICANON)) == 0;
        });
    }
    // The same without a read from the console: standard input is not the terminal.
    bool wait_for_line(std::string_view prompt) {
        return wait_until([&] { return answer_row(prompt, 1).has_value(); });
    }

    // The answer below the prompt's occurrence-th line, from the cursor's row on, as the rows
    // show it, with | where the cursor is; nothing before the prompt has come.
    std::optional<std::string> answer(std::string_view prompt, int occurrence, int rows = 1) {
        const std::optional<int> first = answer_row(prompt, occurrence);
        if (!first) {
            return std::nullopt;
        }
        const auto [cursor_row, cursor_column] = screen().cursor();
        const int cursor_line = screen().first_screen_line() + cursor_row;
        std::string shown;
        for (int row = *first; row < *first + rows; ++row) {
            std::string text = screen().line_text(row);
            if (row == cursor_line) {
                text.resize(std::max<std::size_t>(text.size(), cursor_column), ' ');
                text.insert(static_cast<std::size_t>(cursor_column), 1, '|');
            }
            shown += (row == *first ? "" : "\n") + text;
        }
        return shown;
    }

    // Types the keys and waits for the answer below the prompt to show as expected (| at the
    // cursor); a failure says what the screen shows instead.
    ::testing::AssertionResult keys_show(std::string_view keys, std::string_view prompt,
                                         std::string_view expected, int occurrence = 1) {
        // The screen as expected once the program has drawn something after the keys: a step
        // that leaves what was there already is not passed before its keys are read.
        const std::size_t before = session_.received().size();
        type(keys);
        const int rows = static_cast<int>(std::count(expected.begin(), expected.end(), '\n')) + 1;
        if (wait_until([&] {
                return session_.received().size() > before &&
                       answer(prompt, occurrence, rows) == expected;
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "after " << ::testing::PrintToString(std::string(keys)) << " at \"" << prompt
               << "\": expected \"" << expected << "\", shown \""
               << answer(prompt, occurrence, rows).value_or("(no prompt)") << "\"\n"
               << screen().dump();
    }

    // Answers the standard pass's questions up to the stop prompt, whose answer it waits for.
    bool answer_up_to(std::string_view stop_prompt) {
        std::deque<std::string> again;
        return wait_for_prompt(first_prompt) &&
               session_.answer_until(standard_replies("1"), again, stop_prompt, 1, deadline) &&
               wait_for_prompt(stop_prompt);
    }

    // Reads the rest of the output and waits for the end of the program. Its end is the
    // terminal's closing, or, when no wine server ran before the program and the one that it
    // started holds the terminal open, its exit and then half a second without output.
    std::optional<Ending> finish() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point stop = Clock::now() + deadline;
        Clock::time_point last_output = Clock::now();
        std::size_t seen = session_.received().size();
        std::optional<Ending> ending;
        while (Clock::now() < stop && session_.pump(Milliseconds(20))) {
            if (session_.received().size() != seen) {
                seen = session_.received().size();
                last_output = Clock::now();
            }
            if (!ending) {
                ending = session_.process().wait(Milliseconds(0));
            }
            if (ending && Clock::now() - last_output > Milliseconds(500)) {
                break;
            }
        }
        return ending ? ending : session_.process().wait(Milliseconds(1000));
    }

  private:
    // The row below the prompt's occurrence-th line, once that row or one below it holds the
    // cursor (the program has asked and waits).
    std::optional<int> answer_row(std::string_view prompt, int occurrence) {
        const std::optional<int> line = screen().find_line(prompt, occurrence);
        const int cursor_line = screen().first_screen_line() + screen().cursor().first;
        if (!line || cursor_line <= *line) {
            return std::nullopt;
        }
        return *line + 1;
    }

    TerminalSession session_;
};

std::string repeated(std::string_view keys, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += keys;
    }
    return all;
}

void expect_ends_with_status_0(WineConsole& console) {
    const std::optional<Ending> ending = console.finish();
    ASSERT_TRUE(ending) << "the program did not end\n" << console.screen().dump();
    EXPECT_TRUE(ending->exited_with(0)) << ending->describe();
}

TEST(WindowsConsole, APassTypedWithEditsReadsTheEditedAnswers) {
    WineConsole console;
    ASSERT_TRUE(console.wait_for_prompt(first_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.keys_show("2 0", first_prompt, "2 0|"));
    EXPECT_TRUE(console.keys_show(home, first_prompt, "|2 0"));
    EXPECT_TRUE(console.keys_show("2", first_prompt, "2|2 0"));
    EXPECT_TRUE(console.keys_show(end, first_prompt, "22 0|"));
    console.type(enter);

    ASSERT_TRUE(console.wait_for_prompt(zone_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.keys_show("-55", zone_prompt, "-55|"));
    EXPECT_TRUE(console.keys_show(backspace, zone_prompt, "-5|"));
    console.type(enter);

    ASSERT_TRUE(console.wait_for_prompt(year_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.keys_show("1897", year_prompt, "1897|"));
    EXPECT_TRUE(console.keys_show("\x01\x06", year_prompt, "1|897"));  // Ctrl-A, Ctrl-F
    EXPECT_TRUE(console.keys_show(delete_key, year_prompt, "1|97"));
    EXPECT_TRUE(console.keys_show("9", year_prompt, "19|97"));
    console.type(enter);

    ASSERT_TRUE(console.wait_for_prompt(month_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.keys_show("6 7", month_prompt, "6 7|"));
    EXPECT_TRUE(console.keys_show("\x17", month_prompt, "6 |"));  // Ctrl-W
    console.type(enter);

    ASSERT_TRUE(console.wait_for_prompt(day_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.keys_show("15", day_prompt, "15|"));
    EXPECT_TRUE(console.keys_show(left, day_prompt, "1|5"));
    EXPECT_TRUE(console.keys_show(backspace, day_prompt, "|5"));
    EXPECT_TRUE(console.keys_show("2", day_prompt, "2|5"));
    console.type(enter);

    ASSERT_TRUE(console.wait_for_prompt(longitude_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.keys_show("75 40", longitude_prompt, "75 40|"));
    EXPECT_TRUE(console.keys_show(escape_b, longitude_prompt, "75 |40"));
    EXPECT_TRUE(console.keys_show("\x0b", longitude_prompt, "75 |"));  // Ctrl-K
    console.type(enter);

    ASSERT_TRUE(console.wait_for_prompt(mode_prompt)) << console.screen().dump();
    console.type("1\r");
    ASSERT_TRUE(console.wait_for_prompt(planet_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.keys_show("x y", planet_prompt, "x y|"));
    // A character beyond 16 bits comes as two records and is one character: Left goes over it
    // whole. (wine shows it as two replacement characters, one for each half.)
    EXPECT_TRUE(console.keys_show("\U0001F52D" + std::string(left) + std::string(backspace),
                                  planet_prompt, "x |\uFFFD\uFFFD"));
    EXPECT_TRUE(console.keys_show("\x15", planet_prompt, "|"));  // Ctrl-U
    EXPECT_TRUE(console.keys_show("5", planet_prompt, "5|"));
    console.type(enter);
    ASSERT_TRUE(console.wait_for_prompt(latitude_prompt)) << console.screen().dump();
    console.type("40\r");
    ASSERT_TRUE(console.wait_for_prompt(again_prompt)) << console.screen().dump();
    // Day 25 of June 1997: the edits were read, not the keys typed.
    EXPECT_TRUE(console.screen().find_line("     2450624.50")) << console.screen().dump();
    const std::optional<int> year = console.screen().find_line(year_prompt);
    ASSERT_TRUE(year);
    EXPECT_EQ(console.screen().line_text(*year + 1), "1997");
    console.type("2\r");
    expect_ends_with_status_0(console);
}

TEST(WindowsConsole, UpAtEachQuestionOfASecondRunBringsBackTheFirstRunsAnswer) {
    const TemporaryFolder folder;
    const std::string history = folder.wine_path("history");
    {
        WineConsole first(history);
        ASSERT_TRUE(first.answer_up_to(again_prompt)) << first.screen().dump();
        first.type("2\r");
        expect_ends_with_status_0(first);
    }
    const std::string filed = file_text(folder.path("history"));
    EXPECT_TRUE(
        filed.starts_with("varnosk answer history 1\nenter local time in hours,mins\t22 0\n"
                          "enter time zone in hours\t-5\n"))
        << filed;
    EXPECT_NE(filed.find("\nenter day\t15\n"), std::string::npos) << filed;

    WineConsole second(history);
    WineConsole reference;  // typed, for the screen to compare with
    ASSERT_TRUE(reference.answer_up_to(again_prompt)) << reference.screen().dump();
    for (const Reply& reply : standard_replies("1")) {
        if (reply.prompt.ends_with('\r')) {
            continue;  // the typed position's questions: not on the planet path
        }
        ASSERT_TRUE(second.wait_for_prompt(reply.prompt)) << second.screen().dump();
        EXPECT_TRUE(second.keys_show(up, reply.prompt, reply.answer + "|"));
        second.type(enter);
    }
    ASSERT_TRUE(second.wait_for_prompt(again_prompt)) << second.screen().dump();
    EXPECT_EQ(pass_lines(second.screen(), 1), pass_lines(reference.screen(), 1))
        << second.screen().dump();
    EXPECT_TRUE(second.keys_show(up, again_prompt, "2|"));
    second.type(enter);
    expect_ends_with_status_0(second);
    reference.type("2\r");
    expect_ends_with_status_0(reference);
}

// Two runs at once, answering in turn, both keep their answers in the one file.
TEST(WindowsConsole, TwoRunsAtOnceBothFileTheirAnswers) {
    const TemporaryFolder folder;
    const std::string history = folder.wine_path("history");
    WineConsole first(history);
    WineConsole second(history);
    const std::vector<std::pair<std::string_view, std::string_view>> turns = {
        {first_prompt, "22 0"},
        { zone_prompt,   "-5"},
        { year_prompt, "1997"},
        {month_prompt,    "6"},
    };
    for (const auto& [prompt, answer] : turns) {
        for (WineConsole* console : {&first, &second}) {
            ASSERT_TRUE(console->wait_for_prompt(prompt)) << console->screen().dump();
            console->type(std::string(answer) + "\r");
        }
    }
    ASSERT_TRUE(first.wait_for_prompt(day_prompt));
    first.type("15\r");
    ASSERT_TRUE(second.wait_for_prompt(day_prompt));
    second.type("16\r");
    for (WineConsole* console : {&first, &second}) {
        ASSERT_TRUE(console->wait_for_prompt(longitude_prompt)) << console->screen().dump();
        console->type("\x04");  // Ctrl-D: the end of the input
        expect_ends_with_status_0(*console);
    }
    const std::string text = file_text(folder.path("history"));
    EXPECT_TRUE(text.starts_with("varnosk answer history 1\n")) << text;
    EXPECT_NE(text.find("\nenter day\t15\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nenter day\t16\n"), std::string::npos) << text;
    std::size_t years = 0;
    for (std::size_t at = text.find("\nenter year\t1997\n"); at != std::string::npos;
         at = text.find("\nenter year\t1997\n", at + 1)) {
        ++years;
    }
    EXPECT_EQ(years, 2u) << text;
}

// The answers to every question typed at once at the first: each is shown once, below its own
// question, as it is read.
TEST(WindowsConsole, LinesTypedAheadAreShownEachBelowItsQuestion) {
    WineConsole console;
    ASSERT_TRUE(console.wait_for_prompt(first_prompt)) << console.screen().dump();
    console.type("22 0\r-5\r1997\r6\r15\r75\r1\r5\r40\r");
    ASSERT_TRUE(console.wait_for_prompt(again_prompt)) << console.screen().dump();
    for (const Reply& reply : standard_replies("1")) {
        if (const std::optional<int> prompt = console.screen().find_line(reply.prompt)) {
            EXPECT_EQ(console.screen().line_text(*prompt + 1), reply.answer) << reply.prompt;
        }
    }
    EXPECT_FALSE(console.screen().find_line("22 0", 2)) << console.screen().dump();
    EXPECT_TRUE(console.screen().find_line("     2450614.50")) << console.screen().dump();
    console.type("2\r");
    expect_ends_with_status_0(console);
}

// A paste arrives as one burst of keys: into the middle of a line, and lines that answer the
// questions after it.
TEST(WindowsConsole, APasteIsTypedInItsOrder) {
    WineConsole console;
    ASSERT_TRUE(console.answer_up_to(day_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.keys_show("5", day_prompt, "5|"));
    EXPECT_TRUE(console.keys_show(home, day_prompt, "|5"));
    std::string paste = "1";
    paste.append(end).append("\r75\r1\r5\r40\r");
    console.type(paste);
    ASSERT_TRUE(console.wait_for_prompt(again_prompt)) << console.screen().dump();
    for (const Reply& reply : standard_replies("1")) {
        if (const std::optional<int> prompt = console.screen().find_line(reply.prompt)) {
            EXPECT_EQ(console.screen().line_text(*prompt + 1), reply.answer) << reply.prompt;
        }
    }
    EXPECT_TRUE(console.screen().find_line("     2450614.50")) << console.screen().dump();
    console.type("2\r");
    expect_ends_with_status_0(console);
}

TEST(WindowsConsole, ALineLongerThanTheWidthWrapsAndIsEditedAcrossTheWrap) {
    constexpr int columns = TerminalSession::columns;
    WineConsole console;
    ASSERT_TRUE(console.wait_for_prompt(first_prompt)) << console.screen().dump();
    // 2, 105 blanks, 0: the 0 on the second row, at column 6.
    EXPECT_TRUE(console.keys_show("2" + std::string(105, ' ') + "0", first_prompt, "2\n      0|"));
    EXPECT_TRUE(
        console.keys_show(std::string(home) + std::string(right), first_prompt, "2|\n      0"));
    // A character put in on the first row moves the second row's along.
    EXPECT_TRUE(console.keys_show("2", first_prompt, "22|\n       0"));
    // Across the wrap, then rubbing out back over it: the last blank of the second row's start
    // and the first row's last character.
    EXPECT_TRUE(console.keys_show(repeated(right, columns - 1), first_prompt, "22\n |      0"));
    EXPECT_TRUE(console.keys_show(repeated(backspace, 2), first_prompt,
                                  "22" + std::string(columns - 3, ' ') + "|\n     0"));
    EXPECT_TRUE(console.keys_show(end, first_prompt, "22\n     0|"));
    console.type(enter);
    // 22 0 was read: 3 hours universal time, and the next question.
    ASSERT_TRUE(console.wait_for_prompt(zone_prompt)) << console.screen().dump();
    console.type("-5\r");
    ASSERT_TRUE(console.wait_for_prompt(year_prompt)) << console.screen().dump();
    const std::optional<int> zone = console.screen().find_line(zone_prompt);
    ASSERT_TRUE(zone);
    EXPECT_EQ(console.screen().line_text(*zone + 2), "3") << console.screen().dump();
    console.type("\x04");  // Ctrl-D: the end of the input
    expect_ends_with_status_0(console);
}

// The latitude question is asked on the screen's last row: a line of two rows scrolls the
// screen up first.
TEST(WindowsConsole, ALineWrappedOnTheLastRowScrollsTheScreenUp) {
    WineConsole console;
    ASSERT_TRUE(console.answer_up_to(latitude_prompt)) << console.screen().dump();
    ASSERT_EQ(console.screen().cursor().first, TerminalSession::rows - 1)
        << console.screen().dump();
    const std::string blanks_50(50, ' ');
    EXPECT_TRUE(
        console.keys_show(std::string(150, ' ') + "40", latitude_prompt, "\n" + blanks_50 + "40|"));
    EXPECT_TRUE(console.keys_show(home, latitude_prompt, "|\n" + blanks_50 + "40"));
    EXPECT_TRUE(console.keys_show("\x05", latitude_prompt, "\n" + blanks_50 + "40|"));  // Ctrl-E
    console.type(enter);
    ASSERT_TRUE(console.wait_for_prompt(again_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.screen().find_line("      -34.323643")) << console.screen().dump();
    console.type("2\r");
    expect_ends_with_status_0(console);
}

TEST(WindowsConsole, ControlCWhileEditingEndsTheRunAndResetsTheColours) {
    WineConsole console;
    ASSERT_TRUE(console.answer_up_to(day_prompt)) << console.screen().dump();
    EXPECT_TRUE(console.keys_show("1", day_prompt, "1|"));
    const std::size_t before = console.session().received().size();
    console.type("\x03");  // wine's console takes it as the CTRL_C_EVENT
    const std::optional<Ending> ending = console.finish();
    ASSERT_TRUE(ending) << "the program did not end\n" << console.screen().dump();
    const std::string after = console.session().received().substr(before);
    EXPECT_NE(after.find("\x1b[0m"), std::string::npos) << ::testing::PrintToString(after);
    EXPECT_EQ(after.find("julian"), std::string::npos) << ::testing::PrintToString(after);
}

struct Ender {
    std::string_view name;
    std::string_view keys;
    std::string_view shown;  ///< the line after the first key, when the line stays
};

class WindowsConsoleEnd : public ::testing::TestWithParam<Ender> {};

// Every question after the end is still said, and the do-again question, unanswered, ends the
// run.
TEST_P(WindowsConsoleEnd, OnAnEmptyLineEndsTheInput) {
    WineConsole console;
    ASSERT_TRUE(console.answer_up_to(year_prompt)) << console.screen().dump();
    console.session().process().disable_suspend_character();
    const std::string_view keys = GetParam().keys;
    if (!GetParam().shown.empty()) {
        EXPECT_TRUE(console.keys_show(keys.substr(0, 1), year_prompt, GetParam().shown));
        console.type(keys.substr(1));
    } else {
        console.type(keys);
    }
    expect_ends_with_status_0(console);
    EXPECT_NE(console.session().received().find(again_prompt), std::string::npos)
        << console.screen().dump();
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowsConsoleEnd,
                         ::testing::Values(Ender{"control_d", "\x04", ""},
                                           Ender{"control_z_then_enter", "\x1a\r", "^Z|"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Standard input from a pipe, standard output the console: no editor, nothing echoed, nothing
// filed.
TEST(WindowsConsole, StandardInputFromAPipeIsReadAsItComes) {
    const TemporaryFolder folder;
    const std::string pipe = folder.path("answers");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Open at both ends here, so that the program's opening does not wait for a writer.
    const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    WineConsole console(folder.wine_path("history"), pipe);
    const std::string_view answers = "22 0\n-5\n1997\n6\n15\n75\n1\n5\n40\n";
    EXPECT_EQ(::write(writer, answers.data(), answers.size()),
              static_cast<ssize_t>(answers.size()));
    ASSERT_TRUE(console.wait_for_line(again_prompt)) << console.screen().dump();
    const std::optional<int> day = console.screen().find_line(day_prompt);
    ASSERT_TRUE(day) << console.screen().dump();
    EXPECT_EQ(console.screen().line_text(*day + 1), "     the julian day is")
        << console.screen().dump();
    EXPECT_TRUE(console.screen().find_line("     2450614.50")) << console.screen().dump();
    EXPECT_EQ(::write(writer, "2\n", 2), 2);
    ::close(writer);
    expect_ends_with_status_0(console);
    EXPECT_FALSE(std::filesystem::exists(folder.path("history")));
}

}  // namespace
}  // namespace varnosk::end_to_end

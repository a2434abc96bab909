// Answering at the terminal through the line editor: editing keys, each question's earlier
// answers at Up and Down, and the history file shared by runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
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

constexpr Milliseconds dialogue_timeout{20000};
using keys::backspace;
using keys::left;
using keys::up;

// Sets (or, with nothing, unsets) an environment variable for the programs started in its
// lifetime.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* found = std::getenv(name); found != nullptr) {
            before_ = found;
        }
        set(value);
    }
    ~ScopedVariable() { set(before_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> before_;
};

std::vector<Reply> replies_with_day(std::string day) {
    std::vector<Reply> replies = standard_replies("1");
    for (Reply& reply : replies) {
        if (reply.prompt == day_prompt) {
            reply.answer = day;
        }
    }
    return replies;
}

// Up and Enter at every question.
std::vector<Reply> recalling_replies() {
    std::vector<Reply> replies = standard_replies("1");
    for (Reply& reply : replies) {
        reply.answer = std::string(up);
    }
    return replies;
}

// Moves output to the screen until the condition holds; false at the timeout or the end.
bool wait_until(TerminalSession& session, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + dialogue_timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline || !session.pump(Milliseconds(100))) {
            return condition();
        }
    }
    return true;
}

// Waits until the text has arrived from the program.
bool wait_for_text(TerminalSession& session, std::string_view text) {
    return wait_until(session, [&] { return session.received().find(text) != std::string::npos; });
}

// Waits until the line that the text begins has arrived whole, its line end included.
bool wait_for_whole_line(TerminalSession& session, std::string_view text) {
    return wait_until(session, [&] {
        const std::size_t at = session.received().find(text);
        return at != std::string::npos && session.received().find('\n', at) != std::string::npos;
    });
}

// Waits until the editor reads keys one at a time (the terminal out of its line mode). Keys
// typed before that, while the terminal collects a line, meet the terminal's own erase
// character.
bool wait_for_editor(TerminalSession& session) {
    return wait_until(
        session, [&] { return (session.process().terminal_settings().c_lflag & ICANON) == 0; });
}

// Answers up to the day question and waits for the editor to read its keys.
bool at_the_day_question(TerminalSession& session, std::deque<std::string>& again) {
    return session.answer_until(standard_replies("1"), again, day_prompt, 1, dialogue_timeout) &&
           wait_for_editor(session);
}

// The terminal as the shell had it: its own echo and line mode.
::testing::AssertionResult settings_restored(const PtyProcess& process) {
    const termios settings = process.terminal_settings();
    if ((settings.c_lflag & (ECHO | ICANON | ISIG)) != (ECHO | ICANON | ISIG)) {
        return ::testing::AssertionFailure()
               << "local modes left as " << std::oct << settings.c_lflag;
    }
    return ::testing::AssertionSuccess();
}

// Every character of the line in the colour.
bool line_colour_is(const VirtualTerminal& screen, int index, const Colour& colour) {
    const std::vector<Cell> cells = screen.line(index);
    const std::size_t length = screen.line_text(index).size();
    for (std::size_t column = 0; column < length; ++column) {
        if (cells[column].foreground != colour) {
            return false;
        }
    }
    return length > 0;
}

// Ends a run at its do-again question with the answer 2.
void end_run(TerminalSession& session) {
    session.process().type("2\n");
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->exited_with(0)) << ending->describe();
    EXPECT_TRUE(settings_restored(session.process()));
}

// One run through to its first do-again question, answering with the replies.
void run_one_pass(const std::vector<Reply>& replies) {
    TerminalSession session;
    std::deque<std::string> again;
    ASSERT_TRUE(session.answer_until(replies, again, again_prompt, 1, dialogue_timeout))
        << session.screen().dump();
    end_run(session);
}

TEST(LineEditing, UpAndEnterAtEveryQuestionRepeatThePass) {
    const ScopedVariable history("VARNOSK_HISTORY", "");
    TerminalSession session;
    std::deque<std::string> again{"1"};
    ASSERT_TRUE(
        session.answer_until(standard_replies("1"), again, first_prompt, 2, dialogue_timeout))
        << session.screen().dump();
    session.process().type(std::string(up) + "\n");  // the stop prompt is left unanswered
    ASSERT_TRUE(session.answer_until(recalling_replies(), again, again_prompt, 2, dialogue_timeout))
        << session.screen().dump();

    const VirtualTerminal& screen = session.screen();
    const std::vector<std::string> first = pass_lines(screen, 1);
    ASSERT_FALSE(first.empty()) << screen.dump();
    EXPECT_EQ(pass_lines(screen, 2), first) << screen.dump();
    // The recalled answer is shown like a typed one, in the colour in force.
    const std::optional<int> year_first = screen.find_line("enter year", 1);
    const std::optional<int> year_second = screen.find_line("enter year", 2);
    ASSERT_TRUE(year_first && year_second);
    EXPECT_EQ(screen.line_text(*year_second + 1), "1997");
    EXPECT_TRUE(line_colour_is(screen, *year_first + 1, sgr_green));
    EXPECT_TRUE(line_colour_is(screen, *year_second + 1, sgr_light_grey));
    end_run(session);
}

TEST(LineEditing, ALineBelongsToTheQuestionAskedWhenItWasRead) {
    const ScopedVariable history("VARNOSK_HISTORY", "");
    // The zone typed on the first question's line: nothing waits at the zone question.
    std::vector<Reply> replies;
    for (const Reply& reply : standard_replies("1")) {
        if (reply.prompt == first_prompt) {
            replies.push_back({reply.prompt, "22 0 -5"});
        } else if (reply.prompt != "enter time zone in hours") {
            replies.push_back(reply);
        }
    }
    std::vector<Reply> recalling = replies;
    for (Reply& reply : recalling) {
        reply.answer = std::string(up);
    }
    TerminalSession session;
    std::deque<std::string> again{"1"};
    ASSERT_TRUE(session.answer_until(replies, again, first_prompt, 2, dialogue_timeout));
    session.process().type(std::string(up) + "\n");
    ASSERT_TRUE(session.answer_until(recalling, again, again_prompt, 2, dialogue_timeout));
    const VirtualTerminal& screen = session.screen();
    const std::optional<int> first = screen.find_line(first_prompt, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(screen.line_text(*first + 1), "22 0 -5");
    EXPECT_EQ(pass_lines(screen, 2), pass_lines(screen, 1)) << screen.dump();
    end_run(session);
}

TEST(LineEditing, UpAtTheDayQuestionRecallsOnlyDaysNewestFirst) {
    const ScopedVariable history("VARNOSK_HISTORY", "");
    TerminalSession session;
    std::deque<std::string> again{"1", "1"};
    // Passes one and two answer 15 and 16 at the day question; pass three stops there.
    ASSERT_TRUE(
        session.answer_until(replies_with_day("15"), again, first_prompt, 2, dialogue_timeout));
    session.process().type("22 0\n");
    ASSERT_TRUE(
        session.answer_until(replies_with_day("16"), again, day_prompt, 3, dialogue_timeout));
    ASSERT_TRUE(wait_for_editor(session));

    const VirtualTerminal& screen = session.screen();
    const auto answer_shown = [&] {
        const std::optional<int> prompt = screen.find_line(day_prompt, 3);
        return prompt ? screen.line_text(*prompt + 1) : std::string();
    };
    session.process().type(up);
    EXPECT_TRUE(wait_until(session, [&] { return answer_shown() == "16"; })) << screen.dump();
    session.process().type(up);
    EXPECT_TRUE(wait_until(session, [&] { return answer_shown() == "15"; })) << screen.dump();
    session.process().type("\n");
    ASSERT_TRUE(
        session.answer_until(replies_with_day("15"), again, again_prompt, 3, dialogue_timeout));
    // Day 15 again: the Julian day of the first pass.
    EXPECT_TRUE(screen.find_line("     2450614.50", 2)) << screen.dump();
    end_run(session);
}

TEST(LineEditing, LeftBackspaceAndADigitChangeWhatIsRead) {
    const ScopedVariable history("VARNOSK_HISTORY", "");
    TerminalSession session;
    std::deque<std::string> again;
    ASSERT_TRUE(at_the_day_question(session, again));
    // 15, back over the 5, rub out the 1, put a 2 in its place: 25.
    session.process().type("15" + std::string(left) + std::string(backspace) + "2\n");
    ASSERT_TRUE(
        session.answer_until(standard_replies("1"), again, again_prompt, 1, dialogue_timeout));
    const VirtualTerminal& screen = session.screen();
    const std::optional<int> prompt = screen.find_line(day_prompt);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(screen.line_text(*prompt + 1), "25");
    EXPECT_TRUE(screen.find_line("     2450624.50")) << screen.dump();
    end_run(session);
}

TEST(LineEditing, AnswersTypedAheadAreShownOnceAfterTheirQuestions) {
    const ScopedVariable history("VARNOSK_HISTORY", "");
    TerminalSession session;
    std::deque<std::string> again;
    // The whole pass at once, as soon as the program shows its banner. (What is typed before
    // the program runs at all is echoed by the terminal at once, as ever.)
    ASSERT_TRUE(wait_for_text(session, "VARNOSK 2.0"));
    session.process().type("22 0\n-5\n1997\n6\n15\n75\n1\n5\n40\n");
    ASSERT_TRUE(session.answer_until({}, again, again_prompt, 1, dialogue_timeout))
        << session.screen().dump();
    const VirtualTerminal& screen = session.screen();

    TerminalSession reference;
    ASSERT_TRUE(
        reference.answer_until(standard_replies("1"), again, again_prompt, 1, dialogue_timeout));
    EXPECT_EQ(pass_lines(screen, 1), pass_lines(reference.screen(), 1)) << screen.dump();
    EXPECT_FALSE(screen.find_line("22 0", 2)) << screen.dump();
    end_run(session);
    end_run(reference);
}

TEST(LineEditing, ControlDOnAnEmptyLineEndsTheInput) {
    const ScopedVariable history("VARNOSK_HISTORY", "");
    TerminalSession session;
    std::deque<std::string> again;
    ASSERT_TRUE(
        session.answer_until(standard_replies("1"), again, "enter year", 1, dialogue_timeout));
    ASSERT_TRUE(wait_for_editor(session));
    session.process().type("\x04");
    // Every later read finds the end at once: the remaining questions are all shown, and the
    // unread do-again answer ends the run.
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->exited_with(0)) << ending->describe();
    EXPECT_NE(session.received().find(again_prompt), std::string::npos);
    EXPECT_TRUE(settings_restored(session.process()));
}

TEST(LineEditing, BreakKeyWhileEditingRestoresTheTerminalAndEndsByTheSignal) {
    const ScopedVariable history("VARNOSK_HISTORY", "");
    TerminalSession session;
    std::deque<std::string> again;
    ASSERT_TRUE(at_the_day_question(session, again));
    session.process().type("1");
    const std::size_t before_signal = session.received().size();
    session.process().type(std::string(1, session.process().interrupt_character()));
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->killed_by(SIGINT)) << ending->describe();
    EXPECT_NE(session.received().find("\x1b[0m", before_signal), std::string::npos);
    // Bracketed paste, on while the line was read, is off again for the shell.
    EXPECT_NE(session.received().find("\x1b[?2004l", before_signal), std::string::npos);
    EXPECT_EQ(session.screen().pen_foreground(), Colour::terminal_default());
    EXPECT_TRUE(settings_restored(session.process()));
}

// The run here leads its own session, so its process group is orphaned and the kernel does not
// stop it: the suspend key's handler gives the terminal back and takes it again at once, as
// after fg, and the line is drawn again at the start of the cursor's row.
TEST(LineEditing, TheSuspendKeyGivesTheTerminalBackAndContinuingDrawsTheLineAgain) {
    const ScopedVariable history("VARNOSK_HISTORY", "");
    TerminalSession session;
    std::deque<std::string> again;
    ASSERT_TRUE(at_the_day_question(session, again));
    session.process().type("1" + std::string(left));
    VirtualTerminal& screen = session.screen();
    const std::optional<int> prompt = screen.find_line(day_prompt);
    ASSERT_TRUE(prompt);
    const int row = *prompt + 1 - screen.first_screen_line();
    ASSERT_TRUE(wait_until(session, [&] {
        return screen.line_text(*prompt + 1) == "1" && screen.cursor() == std::pair{row, 0};
    }));
    const std::size_t before_stop = session.received().size();
    session.process().type("\x1a");  // the terminal's suspend key
    // Bracketed paste off for the shell, then on again, and the line drawn anew from the
    // row's start.
    ASSERT_TRUE(wait_until(session, [&] {
        const std::size_t off = session.received().find("\x1b[?2004l", before_stop);
        return off != std::string::npos &&
               session.received().find("\x1b[?2004h\r\x1b[K1", off) != std::string::npos;
    })) << ::testing::PrintToString(session.received().substr(before_stop));
    EXPECT_TRUE(wait_for_editor(session));
    EXPECT_TRUE(wait_until(session, [&] {
        return screen.line_text(*prompt + 1) == "1" && screen.cursor() == std::pair{row, 0};
    })) << screen.dump();
    session.process().type("5\n");  // 51, 36 days after the 15th
    ASSERT_TRUE(
        session.answer_until(standard_replies("1"), again, again_prompt, 1, dialogue_timeout));
    EXPECT_TRUE(screen.find_line("     2450650.50")) << screen.dump();
    end_run(session);
}

TEST(AnswerHistory, ASecondRunRecallsTheFirstRunsAnswersFromItsPrivateFile) {
    const TemporaryFolder folder;
    const ScopedVariable named("VARNOSK_HISTORY", std::nullopt);
    const ScopedVariable state_home("XDG_STATE_HOME", folder.path("state"));
    run_one_pass(replies_with_day("16"));

    const std::string file = folder.path("state/varnosk/history");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0) << "no history file";
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.path("state/varnosk").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    TerminalSession session;
    std::deque<std::string> again;
    ASSERT_TRUE(session.answer_until(recalling_replies(), again, again_prompt, 1, dialogue_timeout))
        << session.screen().dump();
    const VirtualTerminal& screen = session.screen();
    const std::optional<int> day = screen.find_line(day_prompt);
    ASSERT_TRUE(day);
    EXPECT_EQ(screen.line_text(*day + 1), "16");
    EXPECT_TRUE(screen.find_line("     2450615.50")) << screen.dump();
    end_run(session);
}

// An earlier release filed the planet menu's answers under the menu's last line: they come back
// at the planet question, and a new answer there is filed under the question's name.
TEST(AnswerHistory, AnswersUnderTheMenusLastLineAreRecalledAtThePlanetQuestion) {
    const TemporaryFolder folder;
    const std::string file = folder.path("history");
    const std::string written = "varnosk answer history 1\n(5)= saturn\t4\n";
    std::ofstream(file, std::ios::binary) << written;
    const ScopedVariable named("VARNOSK_HISTORY", file);
    std::vector<Reply> recalling = standard_replies("1");
    std::vector<Reply> typing = recalling;
    for (Reply& reply : recalling) {
        if (reply.prompt == planet_prompt) {
            reply.answer = std::string(up);
        }
    }
    for (Reply& reply : typing) {
        if (reply.prompt == planet_prompt) {
            reply.answer = "3";
        }
    }

    TerminalSession session;
    std::deque<std::string> again{"1"};
    ASSERT_TRUE(session.answer_until(recalling, again, first_prompt, 2, dialogue_timeout))
        << session.screen().dump();
    session.process().type("22 0\n");
    ASSERT_TRUE(session.answer_until(typing, again, again_prompt, 2, dialogue_timeout))
        << session.screen().dump();
    const VirtualTerminal& screen = session.screen();
    const std::optional<int> first = screen.find_line(planet_prompt, 1);
    const std::optional<int> second = screen.find_line(planet_prompt, 2);
    ASSERT_TRUE(first && second) << screen.dump();
    EXPECT_EQ(screen.line_text(*first + 1), "4");
    EXPECT_EQ(screen.line_text(*second + 1), "3");
    end_run(session);
    // The file keeps its record; the recalled answer is the question's newest already, so only
    // the new one is added, under the question's name.
    const std::string text = file_text(file);
    EXPECT_EQ(text.substr(0, written.size()), written) << text;
    EXPECT_NE(text.find("\nchoose a planet\t3\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("saturn", written.size()), std::string::npos) << text;
    EXPECT_EQ(text.find("choose a planet\t4"), std::string::npos) << text;
}

TEST(AnswerHistory, TwoRunsAtOnceBothKeepTheirAnswers) {
    const TemporaryFolder folder;
    const std::string file = folder.path("history");
    const ScopedVariable named("VARNOSK_HISTORY", file);
    TerminalSession first;
    TerminalSession second;
    std::deque<std::string> again;
    // Turn about, question by question, so that each run appends between the other's lines.
    for (const std::string_view stop : {std::string_view("enter year"), day_prompt,
                                        std::string_view("     input latitude"), again_prompt}) {
        ASSERT_TRUE(first.answer_until(replies_with_day("15"), again, stop, 1, dialogue_timeout));
        ASSERT_TRUE(second.answer_until(replies_with_day("16"), again, stop, 1, dialogue_timeout));
        if (stop != again_prompt) {
            const auto answer_of = [&](const std::vector<Reply>& replies) {
                for (const Reply& reply : replies) {
                    if (reply.prompt == stop) {
                        return reply.answer + "\n";
                    }
                }
                return std::string("\n");
            };
            first.process().type(answer_of(replies_with_day("15")));
            second.process().type(answer_of(replies_with_day("16")));
        }
    }
    end_run(first);
    end_run(second);

    const std::string text = file_text(file);
    EXPECT_NE(text.find("enter day\t15\n"), std::string::npos) << text;
    EXPECT_NE(text.find("enter day\t16\n"), std::string::npos) << text;
    std::size_t years = 0;
    for (std::size_t at = text.find("enter year\t1997\n"); at != std::string::npos;
         at = text.find("enter year\t1997\n", at + 1)) {
        ++years;
    }
    EXPECT_EQ(years, 2u) << text;
}

// A history file that cannot be used changes nothing that a person sees, and is left as it was.
struct UnusableFile {
    std::string_view name;
    std::string_view content;  ///< written to the file; nothing: the path is a folder
    bool folder;

    friend void PrintTo(const UnusableFile& sample, std::ostream* out) { *out << sample.name; }
};

class AnswerHistoryUnusable : public ::testing::TestWithParam<UnusableFile> {};

TEST_P(AnswerHistoryUnusable, LeavesTheRunItsScreenAndTheFileUnchanged) {
    std::string reference;
    {
        const ScopedVariable history("VARNOSK_HISTORY", "");
        TerminalSession session;
        std::deque<std::string> again;
        ASSERT_TRUE(
            session.answer_until(standard_replies("1"), again, again_prompt, 1, dialogue_timeout));
        ASSERT_TRUE(wait_for_whole_line(session, again_prompt));
        reference = session.screen().dump();
        end_run(session);
    }
    const TemporaryFolder folder;
    const std::string file = folder.path("history");
    if (GetParam().folder) {
        std::filesystem::create_directory(file);
    } else {
        std::ofstream(file, std::ios::binary) << GetParam().content;
    }
    const ScopedVariable history("VARNOSK_HISTORY", file);
    TerminalSession session;
    std::deque<std::string> again;
    ASSERT_TRUE(
        session.answer_until(standard_replies("1"), again, again_prompt, 1, dialogue_timeout));
    ASSERT_TRUE(wait_for_whole_line(session, again_prompt));
    EXPECT_EQ(session.screen().dump(), reference);
    end_run(session);
    if (GetParam().folder) {
        EXPECT_TRUE(std::filesystem::is_empty(file));
    } else {
        EXPECT_EQ(file_text(file), GetParam().content);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, AnswerHistoryUnusable,
    ::testing::Values(UnusableFile{"a_folder", "", true},
                      UnusableFile{"someone_elses_text", "export PATH=/bin\n", false},
                      UnusableFile{"a_record_without_its_question",
                                   "varnosk answer history 1\nenter day 15\n", false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace varnosk::end_to_end

// Terminal mode as a person sees it: the program on a pseudo-terminal read by a terminal emulator.
//
// The TerminalModeStages tests need the texts of the time-scale and horizon stages.
#include <gtest/gtest.h>
#include <signal.h>

#include <deque>
#include <string>
#include <string_view>

#include "dialogue_driver.hpp"

namespace varnosk::end_to_end {
namespace {

// Each test starts the program in a TerminalSession, and answer_until replies to its questions
// until a chosen prompt has appeared a given number of times. The test then reads the emulated
// screen for text, cell colours, cursor and pen. Next it types a last answer or delivers a signal,
// and finish yields the Ending, which tells an exit code from death by a signal. The again queue
// holds the replies to the do-again question, so an empty queue leaves the session waiting there.
// Two assertion helpers, line_in_colour and cleared_in, do the cell-by-cell comparison.
constexpr Milliseconds dialogue_timeout{20000};

constexpr std::string_view banner_line = "VARNOSK 2.0";
// The leading blanks belong to the text: line_in_colour compares them and checks their colour too.
constexpr std::string_view credit_line = "           a calculator for naked-eye astronomy";

// The line reads exactly text and every cell of it, leading blanks included, is in colour.
::testing::AssertionResult line_in_colour(const VirtualTerminal& screen, std::optional<int> index,
                                          std::string_view text, const Colour& colour) {
    // The index is optional so that a find_line result can be passed straight in; a line that was
    // not found becomes a failure showing the whole terminal.
    if (!index) {
        return ::testing::AssertionFailure() << "no line \"" << text << "\" on the terminal:\n"
                                             << screen.dump();
    }
    // line_text drops trailing blanks, so the expected text must not end in one.
    if (screen.line_text(*index) != text) {
        return ::testing::AssertionFailure()
               << "line " << *index << " is \"" << screen.line_text(*index) << "\", not \"" << text
               << "\":\n"
               << screen.dump();
    }
    const std::vector<Cell> cells = screen.line(*index);
    // One byte of text is taken as one column, which holds for the plain ASCII texts used here.
    // Cells to the right of the text are not examined, and an empty text passes without checking a
    // cell.
    for (std::size_t column = 0; column < text.size(); ++column) {
        if (cells[column].foreground != colour) {
            return ::testing::AssertionFailure()
                   << "\"" << text << "\" has " << cells[column].foreground << " at column "
                   << column << ", not " << colour;
        }
    }
    return ::testing::AssertionSuccess();
}

// Blank cells in the given colour everywhere, the cursor in the top-left corner.
::testing::AssertionResult cleared_in(const VirtualTerminal& screen, const Colour& colour) {
    for (int row = 0; row < screen.rows(); ++row) {
        // Screen rows are numbered after the lines already scrolled off, so the row is shifted by
        // that count. Scrolled-off lines keep their text and do not count against a clear.
        const int index = screen.first_screen_line() + row;
        const std::vector<Cell> cells = screen.line(index);
        for (int column = 0; column < screen.columns(); ++column) {
            const Cell& cell = cells[static_cast<std::size_t>(column)];
            // An erased cell holds 0 and a written blank holds a space; both look empty to a
            // person, so either will do.
            if (cell.character != 0 && cell.character != U' ') {
                return ::testing::AssertionFailure()
                       << "row " << row << " still shows \"" << screen.line_text(index) << "\"";
            }
            // A blank cell still carries a foreground, which shows the colour in force when it was
            // blanked.
            if (cell.foreground != colour) {
                return ::testing::AssertionFailure() << "row " << row << " column " << column
                                                     << " was blanked in " << cell.foreground;
            }
        }
    }
    if (screen.cursor() != std::pair{0, 0}) {
        return ::testing::AssertionFailure() << "the cursor stands at row " << screen.cursor().first
                                             << " column " << screen.cursor().second;
    }
    return ::testing::AssertionSuccess();
}

TEST(TerminalMode, BannerAndFirstPassInGreenAndDoAgainInLightGrey) {
    TerminalSession session;
    std::deque<std::string> again;
    // With no do-again answer queued, the session stops at the first do-again prompt, after one
    // whole pass and with the program still waiting for input.
    ASSERT_TRUE(
        session.answer_until(standard_replies("1"), again, again_prompt, 1, dialogue_timeout))
        << session.screen().dump();
    const VirtualTerminal& screen = session.screen();

    // The two start-up line ends go out unbuffered, before the banner.
    EXPECT_EQ(screen.line_text(0), "");
    EXPECT_EQ(screen.line_text(1), "");
    EXPECT_TRUE(line_in_colour(screen, 2, banner_line, sgr_green));
    EXPECT_TRUE(line_in_colour(screen, 3, credit_line, sgr_green));
    EXPECT_TRUE(line_in_colour(screen, screen.find_line(mode_prompt), mode_prompt, sgr_green));
    EXPECT_TRUE(
        line_in_colour(screen, screen.find_line(again_prompt), again_prompt, sgr_light_grey));
    // The pen is checked apart from the cells: it shows that the colour stays in force after the
    // prompt, for whatever is written next.
    EXPECT_EQ(screen.pen_foreground(), sgr_light_grey);

    session.process().type("2\n");
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    // The optional must be asserted before the next line dereferences it; it is empty when the
    // program has not ended within the timeout.
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->exited_with(0)) << ending->describe();
    // The banner is shown once per run.
    EXPECT_FALSE(screen.find_line(banner_line, 2));
}

// Every do-again answer but 1, an unreadable one included, ends the run the same way.
class TerminalModeEnd : public ::testing::TestWithParam<std::string_view> {};

TEST_P(TerminalModeEnd, ClearsInLightGreyHomesTheCursorAndResetsTheAttributes) {
    TerminalSession session;
    std::deque<std::string> again{std::string(GetParam())};
    // Success here is a false result: the one queued answer is used up at the first do-again
    // prompt, and a second such prompt would mean that the pass was repeated.
    ASSERT_FALSE(
        session.answer_until(standard_replies("1"), again, again_prompt, 2, dialogue_timeout))
        << "a second pass began:\n"
        << session.screen().dump();
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->exited_with(0)) << ending->describe();

    const VirtualTerminal& screen = session.screen();
    // The blanks must be light grey while the pen ends at the default, which fixes the order:
    // clear first, reset the attributes afterwards. A reset before the clear would leave blanks in
    // the default colour.
    EXPECT_TRUE(cleared_in(screen, sgr_light_grey));
    EXPECT_EQ(screen.pen_foreground(), Colour::terminal_default());
    // The reset has to be the very last output, so nothing may be written after it.
    EXPECT_TRUE(session.received().ends_with("\x1b[0m"));
}

INSTANTIATE_TEST_SUITE_P(Answers, TerminalModeEnd, ::testing::Values("2", "0", "-1", "9", "x"),
                         [](const auto& test) {
                             // Test names may hold only letters, digits and underscores, so a
                             // minus sign is spelt out: "-1" becomes "answer_minus_1".
                             std::string name = "answer_";
                             for (const char c : test.param) {
                                 name += c == '-' ? std::string("minus_") : std::string(1, c);
                             }
                             return name;
                         });

// Answers whose low 16 bits are 1 repeat the pass; the repeated pass runs in light grey.
class TerminalModeRepeat : public ::testing::TestWithParam<std::string_view> {};

TEST_P(TerminalModeRepeat, SecondPassRunsInLightGreyWithoutBanner) {
    TerminalSession session;
    std::deque<std::string> again{std::string(GetParam())};
    ASSERT_TRUE(
        session.answer_until(standard_replies("1"), again, again_prompt, 2, dialogue_timeout))
        << session.screen().dump();
    const VirtualTerminal& screen = session.screen();
    // The search covers scrolled-off lines as well, so the first pass can still be found after the
    // second has pushed it off the screen. Occurrence 1 is the green pass, occurrence 2 the grey
    // one.
    EXPECT_TRUE(line_in_colour(screen, screen.find_line(mode_prompt, 1), mode_prompt, sgr_green));
    EXPECT_TRUE(
        line_in_colour(screen, screen.find_line(mode_prompt, 2), mode_prompt, sgr_light_grey));
    EXPECT_TRUE(
        line_in_colour(screen, screen.find_line(again_prompt, 2), again_prompt, sgr_light_grey));
    EXPECT_FALSE(screen.find_line(banner_line, 2));

    session.process().type("2\n");
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->exited_with(0)) << ending->describe();
}

// 65537 is 65536 + 1 and -65535 is -65536 + 1, so both leave 1 in the low 16 bits, just as the
// plain "1" does.
INSTANTIATE_TEST_SUITE_P(Answers, TerminalModeRepeat, ::testing::Values("1", "65537", "-65535"),
                         [](const auto& test) {
                             return test.param[0] == '-'
                                        ? "minus_" + std::string(test.param.substr(1))
                                        : "answer_" + std::string(test.param);
                         });

// The break key and the other ending signals reset the attributes, then end the program by the
// signal's default effect.
struct SignalCase {
    std::string_view name;
    std::string_view stop_prompt;  ///< where the signal arrives
    // The colour the pen must have at stop_prompt, before the signal is delivered.
    Colour pen_before;
    // For a break key this is the signal that the terminal raises from the typed character, so it
    // is the expected cause of death in both kinds of case.
    int signal_number;
    bool break_key;  ///< typed at the terminal, else sent with kill

    // GoogleTest finds this function by argument-dependent lookup and prints the case's name in
    // place of its raw bytes.
    friend void PrintTo(const SignalCase& sample, std::ostream* out) { *out << sample.name; }
};

class TerminalModeSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminalModeSignal, ResetsTheAttributesAndDiesOfTheSignal) {
    const SignalCase& sample = GetParam();
    TerminalSession session;
    std::deque<std::string> again;
    ASSERT_TRUE(
        session.answer_until(standard_replies("1"), again, sample.stop_prompt, 1, dialogue_timeout))
        << session.screen().dump();
    // The pen must be coloured beforehand; if it were already at the default, the final pen check
    // would prove nothing about the signal.
    ASSERT_EQ(session.screen().pen_foreground(), sample.pen_before);

    // Marks the end of the output so far, so that only a reset received after this point satisfies
    // the search below.
    const std::size_t before_signal = session.received().size();
    if (sample.break_key) {
        // The character is asked of the pseudo-terminal's settings instead of being assumed to be
        // Ctrl-C. The terminal driver turns it into SIGINT.
        session.process().type(std::string(1, session.process().interrupt_character()));
    } else {
        ::kill(session.process().pid(), sample.signal_number);
    }
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    ASSERT_TRUE(ending) << "the program did not end";
    // Death by the signal is required: a handler that reset the colours and then called exit would
    // fail here.
    EXPECT_TRUE(ending->killed_by(sample.signal_number)) << ending->describe();
    EXPECT_NE(session.received().find("\x1b[0m", before_signal), std::string::npos)
        << "no attribute reset after the signal";
    EXPECT_EQ(session.screen().pen_foreground(), Colour::terminal_default());
}

// The cases cover both pen colours, green at the mode menu and light grey at the do-again prompt,
// for the typed key and for kill alike.
INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalModeSignal,
    ::testing::Values(
        SignalCase{"break_key_at_mode_menu", mode_prompt, sgr_green, SIGINT, true},
        SignalCase{"break_key_at_do_again", again_prompt, sgr_light_grey, SIGINT, true},
        SignalCase{"sigterm_at_mode_menu", mode_prompt, sgr_green, SIGTERM, false},
        SignalCase{"sighup_at_do_again", again_prompt, sgr_light_grey, SIGHUP, false}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- Checks that need the texts of the stages ----

TEST(TerminalModeStages, SecondPassBeginsWithTheLocalTimePromptInLightGrey) {
    TerminalSession session;
    std::deque<std::string> again{"1"};
    ASSERT_TRUE(
        session.answer_until(standard_replies("1"), again, again_prompt, 2, dialogue_timeout))
        << session.screen().dump();
    const VirtualTerminal& screen = session.screen();
    // This line anchors the rest: the echoed answer must stand one line below it and the next
    // pass's first prompt two lines below.
    const std::optional<int> first_again = screen.find_line(again_prompt);
    ASSERT_TRUE(first_again);
    // The echo of the answer, then at once the first prompt: no banner, no blank line.
    EXPECT_EQ(screen.line_text(*first_again + 1), "1");
    EXPECT_TRUE(
        line_in_colour(screen, *first_again + 2, "enter local time in hours,mins", sgr_light_grey));

    session.process().type("2\n");
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->exited_with(0)) << ending->describe();
}

class TerminalModeStagesHorizon : public ::testing::TestWithParam<std::string_view> {};

TEST_P(TerminalModeStagesHorizon, LatitudePromptAndResultsInRed) {
    TerminalSession session;
    std::deque<std::string> again;
    // The parameter is the reply that picks the path: "1" for the planet path, "2" for the typed
    // position.
    ASSERT_TRUE(session.answer_until(standard_replies(std::string(GetParam())), again, again_prompt,
                                     1, dialogue_timeout))
        << session.screen().dump();
    const VirtualTerminal& screen = session.screen();
    EXPECT_TRUE(line_in_colour(screen, screen.find_line("     input latitude"),
                               "     input latitude", sgr_red));
    const std::optional<int> altitude = screen.find_line("      the altitude is");
    EXPECT_TRUE(line_in_colour(screen, altitude, "      the altitude is", sgr_red));
    // A missing altitude line has already been reported by the check above; this guard only keeps
    // the offsets below from dereferencing an empty optional.
    if (altitude) {
        // The value, then the azimuth's two lines.
        EXPECT_TRUE(
            line_in_colour(screen, *altitude + 1, screen.line_text(*altitude + 1), sgr_red));
        EXPECT_TRUE(line_in_colour(screen, *altitude + 2, "      the azimuth is", sgr_red));
        EXPECT_TRUE(
            line_in_colour(screen, *altitude + 3, screen.line_text(*altitude + 3), sgr_red));
    }
    if (GetParam() == "2") {
        // The typed position's prompts in red, their dash lines in light grey.
        constexpr std::string_view ra_prompt = "     input r.a. in hours mins secs";
        constexpr std::string_view dec_prompt = "     input decl.in deg min sec";
        const std::optional<int> ra = screen.find_line(ra_prompt);
        const std::optional<int> dec = screen.find_line(dec_prompt);
        EXPECT_TRUE(line_in_colour(screen, ra, ra_prompt, sgr_red));
        EXPECT_TRUE(line_in_colour(screen, dec, dec_prompt, sgr_red));
        if (ra && dec) {
            // The dashes run two characters past the prompt's words: 29 characters give 31 dashes
            // here, and the declination's 25 give 27.
            EXPECT_TRUE(
                line_in_colour(screen, *ra + 1, "     " + std::string(31, '-'), sgr_light_grey));
            EXPECT_TRUE(
                line_in_colour(screen, *dec + 1, "     " + std::string(27, '-'), sgr_light_grey));
        }
    }
    // The red ends with the results, and the do-again prompt is light grey on both paths.
    EXPECT_TRUE(
        line_in_colour(screen, screen.find_line(again_prompt), again_prompt, sgr_light_grey));
    session.process().type("2\n");
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->exited_with(0)) << ending->describe();
}

INSTANTIATE_TEST_SUITE_P(Paths, TerminalModeStagesHorizon, ::testing::Values("1", "2"),
                         [](const auto& test) {
                             return std::string(test.param == "2" ? "typed_path" : "planet_path");
                         });

}  // namespace
}  // namespace varnosk::end_to_end

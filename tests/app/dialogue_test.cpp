// The dialogue loop: start-up, the two paths of the mode menu, the do-again question, the end.
#include "app/dialogue.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/capture.hpp"
#include "support/test_support.hpp"

namespace {

using varnosk::test_support::count_of;

using varnosk::console::CaptureSession;
using varnosk::state::DialogueState;

// The answers up to the mode menu: noon, zone 0, 2024 January 1, longitude 0.
constexpr std::string_view time_scale_answers = "12 0\n0\n2024\n1\n1\n0\n";
// Saturn, then latitude 40.
constexpr std::string_view planet_answers = "5\n40\n";
// Right ascension 1h, declination 2 degrees, latitude 40.
constexpr std::string_view typed_answers = "1 0 0\n2 0 0\n40\n";

// Said on the planet path and absent from the typed one, as position_prompt is the reverse, so
// counting the two tells which path a pass took.
constexpr std::string_view planet_menu = "     choose a planet\r\n";
constexpr std::string_view position_prompt = "     input r.a. in hours mins secs\r\n";
constexpr std::string_view first_prompt = "enter local time in hours,mins\r\n";
constexpr std::string_view again_question = "      do again? 1=y 2=n\r\n";

// What one run leaves behind. The interleaved text holds both streams in the order in which they
// were written, which the separate output and errors cannot show.
struct DialogueRun {
    std::string output;
    std::string errors;
    std::string interleaved;
    int clears;
    int status;
    DialogueState state;
};

// Plays the input through a fresh capture. DialogueRun is value-initialised, so an answer that is
// not read leaves a known 0 in the state; the outputs are collected after the run, while the
// session still lives.
DialogueRun run_dialogue_on(std::string input) {
    CaptureSession session(std::move(input));
    DialogueRun run{};
    run.status = varnosk::app::run_dialogue(run.state);
    run.output = session.output();
    run.errors = session.errors();
    run.interleaved = session.device().interleaved();
    run.clears = session.device().clear_count();
    return run;
}

// The result stops after the mode answer, so the caller must append the answers of the path which
// that mode takes.
std::string pass_with_mode(std::string_view mode_answer) {
    std::string input(time_scale_answers);
    input += mode_answer;
    input += '\n';
    return input;
}

TEST(StartUp, BannerFirstAndTheTwoStandardOutputLineEndsAtTheEnd) {
    // The shortest run that finishes by itself: one typed pass, then 2 to the do-again question.
    const DialogueRun run =
        run_dialogue_on(pass_with_mode("2") + std::string(typed_answers) + "2\n");
    const std::string banner = "VARNOSK 2.0\r\n           a calculator for naked-eye astronomy\r\n";
    EXPECT_EQ(run.output.substr(0, banner.size() + first_prompt.size()),
              banner + std::string(first_prompt));
    // The question brings its own line end, so the last four bytes are two further ones, and the
    // question is looked for directly before them.
    EXPECT_EQ(run.output.substr(run.output.size() - 4), "\r\n\r\n");
    EXPECT_EQ(
        run.output.substr(run.output.size() - 4 - again_question.size(), again_question.size()),
        again_question);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.clears, 1);
    EXPECT_EQ(count_of(run.output, "VARNOSK"), 1);
}

// The name labels the case in the test's name; typed_path also picks which answers follow the
// mode, not just what is expected.
struct ModeCase {
    std::string_view name;
    std::string_view answer;
    bool typed_path;
};

class ModeMenu : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeMenu, OnlyTwoTakesTheTypedPath) {
    const ModeCase& row = GetParam();
    // The answers must fit the path: the planet path reads two numbers, the typed path seven. With
    // the wrong set, later numbers would be taken for the latitude or the do-again answer.
    const std::string input = pass_with_mode(row.answer) +
                              std::string(row.typed_path ? typed_answers : planet_answers) + "2\n";
    const DialogueRun run = run_dialogue_on(input);
    EXPECT_EQ(count_of(run.output, position_prompt), row.typed_path ? 1 : 0);
    EXPECT_EQ(count_of(run.output, planet_menu), row.typed_path ? 0 : 1);
    // Both paths ask for the latitude, so one prompt shows that the pass got beyond its menu or
    // position.
    EXPECT_EQ(count_of(run.output, "     input latitude\r\n"), 1);
    EXPECT_EQ(run.errors, "");
}

// The answer counts by its low 16 bits: 65538 is 65536 + 2 and takes the typed path, 65537 is
// 65536 + 1 and takes the planet path. Any value other than 2 falls to the planet path, negative
// ones included.
INSTANTIATE_TEST_SUITE_P(Dialogue, ModeMenu,
                         testing::Values(ModeCase{"one", "1", false}, ModeCase{"zero", "0", false},
                                         ModeCase{"three", "3", false},
                                         ModeCase{"minus_one", "-1", false},
                                         ModeCase{"seven", "7", false},
                                         ModeCase{"low_bits_of_65537_are_one", "65537", false},
                                         ModeCase{"two", "2", true},
                                         ModeCase{"low_bits_of_65538_are_two", "65538", true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ModeMenu, UnreadableAnswerOnTheFirstPassTakesThePlanetPath) {
    // "x" blocks every later read: the planet number stays 0, so the pass meets the zero period.
    const DialogueRun run = run_dialogue_on(pass_with_mode("x"));
    EXPECT_EQ(count_of(run.output, planet_menu), 1);
    EXPECT_EQ(count_of(run.output, position_prompt), 0);
    // The fault of the pass does not reach the exit status, and the blocked do-again read leaves
    // 0, which ends the run.
    EXPECT_EQ(run.status, 0);
}

// passes counts the first pass too, so 1 means that the answer ended the run.
struct AgainCase {
    std::string_view name;
    std::string_view answer;
    int passes;
};

class AgainQuestion : public testing::TestWithParam<AgainCase> {};

TEST_P(AgainQuestion, OnlyOneStartsAnotherPass) {
    const std::string pass = pass_with_mode("2") + std::string(typed_answers);
    // A whole second pass stands ready behind every answer, so a run that stops after one pass
    // stops because of the answer and not for want of input.
    const std::string input = pass + std::string(GetParam().answer) + "\n" + pass + "2\n";
    const DialogueRun run = run_dialogue_on(input);
    EXPECT_EQ(count_of(run.output, first_prompt), GetParam().passes);
    EXPECT_EQ(count_of(run.output, again_question), GetParam().passes);
    EXPECT_EQ(run.status, 0);
    // The screen is cleared once a run, however many passes it has.
    EXPECT_EQ(run.clears, 1);
}

// Here too the low 16 bits decide: 65537 is 65536 + 1 and -65535 is -65536 + 1, so both count as 1
// and repeat.
INSTANTIATE_TEST_SUITE_P(
    Dialogue, AgainQuestion,
    testing::Values(AgainCase{"two_ends", "2", 1}, AgainCase{"zero_ends", "0", 1},
                    AgainCase{"minus_one_ends", "-1", 1}, AgainCase{"nine_ends", "9", 1},
                    AgainCase{"unreadable_ends", "x", 1}, AgainCase{"one_repeats", "1", 2},
                    AgainCase{"low_bits_of_65537_repeat", "65537", 2},
                    AgainCase{"low_bits_of_minus_65535_repeat", "-65535", 2}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(AgainQuestion, EndOfInputOnTheFirstPassEnds) {
    const std::string input = pass_with_mode("2") + std::string(typed_answers);
    const DialogueRun run = run_dialogue_on(input);
    EXPECT_EQ(count_of(run.output, first_prompt), 1);
    // Nothing was read, so the field keeps the 0 it began with; as that is not 1, the run ends.
    EXPECT_EQ(run.state.again_choice, 0);
    EXPECT_EQ(run.status, 0);
}

TEST(AgainQuestion, UnreadableAnswerOnALaterPassEndsInsteadOfRepeatingOnTheOldOne) {
    const std::string pass = pass_with_mode("2") + std::string(typed_answers);
    // By the second question the state already holds the 1 that started the second pass. End of
    // input, a letter and a lone comma give no new number, and that old 1 must not count as an
    // answer.
    for (const std::string_view ending : {"", "x", ",", "1\n"}) {
        const DialogueRun run = run_dialogue_on(pass + "1\n" + pass + std::string(ending));
        // The real 1 is the control: it starts a third pass, which shows its first prompt though
        // no input is left, and whose own question then ends the run.
        const int passes = ending == "1\n" ? 3 : 2;
        EXPECT_EQ(count_of(run.output, first_prompt), passes) << ending;
        EXPECT_EQ(run.clears, 1);
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Faults, FirstPlanetPassWithNoPlanetReportsAndGoesOnWithTheQuestion) {
    // The fault comes before the latitude is read, so 40 answers the do-again question and ends
    // the run; the last 2 stays unread.
    const DialogueRun run = run_dialogue_on(pass_with_mode("1") + "0\n40\n2\n");
    const std::string report = "arithmetic fault: division by zero; no planet has been chosen\r\n";
    EXPECT_EQ(run.errors, report);
    // The report must stand between the menu's last line and the question, with nothing in
    // between. This needs the interleaved text, as the report goes to standard error and the rest
    // to standard output.
    const std::string expected_tail =
        std::string("     (5)= saturn\r\n") + report + std::string(again_question);
    EXPECT_NE(run.interleaved.find(expected_tail), std::string::npos) << run.interleaved;
    EXPECT_EQ(count_of(run.output, "latitude"), 0);
    EXPECT_EQ(run.status, 0);
}

TEST(Faults, PassAfterAFaultRunsWhole) {
    // "40" answers the do-again question as 40: the run ends; "1" would run a second pass.
    const DialogueRun run = run_dialogue_on(pass_with_mode("1") + "0\n1\n" + pass_with_mode("1") +
                                            std::string(planet_answers) + "2\n");
    EXPECT_EQ(count_of(run.output, first_prompt), 2);
    // Two prompts but one azimuth: the first pass broke off at its fault, and the second, with a
    // planet chosen, ran to its results.
    EXPECT_EQ(count_of(run.output, "      the azimuth is\r\n"), 1);
}

// Records each say with the attribute it was said in.
class AttributeRecorder : public varnosk::console::Device {
  public:
    void put_text(std::string_view text, std::uint8_t attribute) override {
        // The text is copied because the view need not outlive the call, while the list is read
        // after the run.
        said.emplace_back(std::string(text), attribute);
    }
    void clear(std::uint8_t attribute) override { clear_attribute = attribute; }
    void standard_output(std::string_view /*bytes*/) override {}
    void standard_error(std::string_view /*bytes*/) override {}

    std::vector<std::pair<std::string, std::uint8_t>> said;
    // -1 lies outside the range of an attribute byte, so a run that did not clear cannot pass for
    // one that cleared in some colour.
    int clear_attribute = -1;
};

// Gives the attributes in the order of the says. The whole text must match, so a text said in two
// pieces is not found.
std::vector<std::uint8_t> attributes_of(const AttributeRecorder& recorder, std::string_view text) {
    std::vector<std::uint8_t> found;
    for (const auto& [said, attribute] : recorder.said) {
        if (said == text) {
            found.push_back(attribute);
        }
    }
    return found;
}

TEST(Colours, FirstPassStartsGreenLaterPassesLightGreyAndTheEndClearsInLightGrey) {
    const std::string pass = pass_with_mode("2") + std::string(typed_answers);
    // Two typed passes, the first answered with 1 and the second with 2, so that each text said
    // once a pass turns up twice.
    varnosk::console::StringInput input(pass + "1\n" + pass + "2\n");
    AttributeRecorder recorder;
    varnosk::console::Console console(recorder, input, 0x17);  // light grey on blue
    const varnosk::console::ActiveConsole active(console);
    DialogueState state;
    varnosk::app::run_dialogue(state);
    // An attribute has the background in its high half and the foreground in its low half: 0x12
    // keeps the blue 1 of 0x17 and changes the grey 7 to green 2.
    EXPECT_EQ(attributes_of(recorder, "VARNOSK 2.0\r\n"), std::vector<std::uint8_t>{0x12});
    EXPECT_EQ(attributes_of(recorder, first_prompt), (std::vector<std::uint8_t>{0x12, 0x17}));
    // The first pass already asks its question in 0x17, so the green is given up before the end of
    // that pass.
    EXPECT_EQ(attributes_of(recorder, again_question), (std::vector<std::uint8_t>{0x17, 0x17}));
    EXPECT_EQ(recorder.clear_attribute, 0x17);
}

}  // namespace

// Whole dialogues on hostile answers: every run ends, with status 0, and every message on
// standard error is one of the program's own.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/dialogue.hpp"
#include "support/capture.hpp"
#include "support/test_support.hpp"

namespace {

using varnosk::test_support::count_of;

// The answers of a planet pass and of a typed pass, one token each.
const std::vector<std::string> planet_pass = {"22", "0", "-5", "1997", "6", "15",
                                              "75", "1", "5",  "40",   "2"};
// The tokens stand in the order in which the dialogue reads them: seven for time and place, the 2
// that chooses the typed path, three for right ascension, three for declination, the latitude 40,
// and a last 2 that declines another pass.
const std::vector<std::string> typed_pass = {"22", "0",  "-5", "1997", "6",   "15", "75", "2",
                                             "5",  "30", "0",  "-20",  "-30", "0",  "40", "2"};

// One of these at a time takes the place of a good answer. The string with a NUL inside needs its
// explicit length of 3, since a plain literal would end at the NUL, and it is split in two so that
// the compiler does not read "\02" as a single octal escape. 3.4028236e38 lies just above the
// largest 32-bit float and 1e-50 far below the smallest.
const std::vector<std::string> hostile_answers = {"1e38",
                                                  "-1e38",
                                                  "1e4000",
                                                  "2e4932",
                                                  "-INF",
                                                  "+INF",
                                                  "+NAN",
                                                  "-NAN",
                                                  "-",
                                                  "+",
                                                  ".",
                                                  "e5",
                                                  std::string(600, '7'),
                                                  std::string("1\0"
                                                              "2",
                                                              3),
                                                  "\x01\xff\x80garbage",
                                                  "4294967296",
                                                  "-99999999999999999999",
                                                  "3.4028236e38",
                                                  "1e-50"};

// The last token gets a line end too, so the final answer is a complete line like the others.
std::string joined(const std::vector<std::string>& tokens) {
    std::string text;
    for (const std::string& token : tokens) {
        text += token;
        text += '\n';
    }
    return text;
}

// Every line on standard error is the square root's report or a fault report.
void expect_only_own_messages(const std::string& errors, const std::string& context) {
    // Empty text passes without a check, because the loop body never runs.
    std::size_t start = 0;
    while (start < errors.size()) {
        const std::size_t end = errors.find("\r\n", start);
        // The assertion has to return here: with end at npos, end + 2 would wrap round to 1 and
        // the loop would scan the same text again without end.
        ASSERT_NE(end, std::string::npos) << context;
        const std::string line = errors.substr(start, end - start);
        // rfind with position 0 can match only at the start of the line, so this is a prefix test;
        // the wording after "arithmetic fault: " is left open.
        EXPECT_TRUE(line == "sqrt: DOMAIN error" || line.rfind("arithmetic fault: ", 0) == 0)
            << context << ": " << line;
        start = end + 2;
    }
}

// Runs one dialogue for every pairing of position and hostile answer: 11 x 19 = 209 for the planet
// pass and 16 x 19 = 304 for the typed one.
void run_with_each_answer_replaced(const std::vector<std::string>& pass) {
    for (std::size_t position = 0; position < pass.size(); ++position) {
        for (const std::string& hostile : hostile_answers) {
            // A fresh copy for each run, so that exactly one token differs from the good pass.
            std::vector<std::string> tokens = pass;
            tokens[position] = hostile;
            const std::string input = joined(tokens);
            // The session has to be in place before run_dialogue, which is handed only the state
            // and so gets its input from the session's console. Session and state are both new in
            // each run, so nothing carries over from the run before.
            varnosk::console::CaptureSession session(input);
            varnosk::state::DialogueState state;
            const int status = varnosk::app::run_dialogue(state);
            // The cut to 20 characters keeps the answer of 600 sevens from flooding a failure
            // message.
            const std::string context =
                "answer " + std::to_string(position) + " replaced by " + hostile.substr(0, 20);
            EXPECT_EQ(status, 0) << context;
            // Each pass after the first needs an answer of 1, which takes input.
            EXPECT_LE(count_of(session.output(), "enter local time in hours,mins"),
                      static_cast<int>(tokens.size()))
                << context;
            // One clear per run, even when a fault cut a pass short.
            EXPECT_EQ(session.device().clear_count(), 1) << context;
            expect_only_own_messages(session.errors(), context);
        }
    }
}

TEST(BadInput, EveryAnswerOfAPlanetPassReplacedByAHostileOne) {
    run_with_each_answer_replaced(planet_pass);
}

TEST(BadInput, EveryAnswerOfATypedPassReplacedByAHostileOne) {
    run_with_each_answer_replaced(typed_pass);
}

// The fault strikes at the very first read, so the time zone is never asked for, but the do-again
// question still comes. By then the input is used up, and the run ends after that one question.
TEST(BadInput, OverflowWhileANumberIsFormedIsReportedAndThePassAbandoned) {
    varnosk::console::CaptureSession session("2e4932\n");
    varnosk::state::DialogueState state;
    EXPECT_EQ(varnosk::app::run_dialogue(state), 0);
    EXPECT_EQ(session.errors(), "arithmetic fault: overflow\r\n");
    EXPECT_EQ(count_of(session.output(), "enter time zone in hours"), 0);
    EXPECT_EQ(count_of(session.output(), "      do again? 1=y 2=n\r\n"), 1);
}

// Here the read itself succeeds, since +INF is an accepted answer; the fault arises later, in the
// arithmetic on the hours, before the " hours" label is said.
TEST(BadInput, InfiniteClockHoursCannotBeTruncated) {
    varnosk::console::CaptureSession session("+INF 0\n0\n");
    varnosk::state::DialogueState state;
    EXPECT_EQ(varnosk::app::run_dialogue(state), 0);
    EXPECT_EQ(session.errors(), "arithmetic fault: invalid operation\r\n");
    EXPECT_EQ(count_of(session.output(), "\n hours\r\n"), 0);
}

}  // namespace

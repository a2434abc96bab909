// Terminal mode under the conventions of the environment: NO_COLOR takes the colours away, a
// TERM that is unset or "dumb" every escape sequence; the dialogue itself stays the same.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue_driver.hpp"

namespace varnosk::end_to_end {
namespace {

constexpr Milliseconds dialogue_timeout{20000};
constexpr std::string_view clearing = "\x1b[2J\x1b[H";

struct ConventionCase {
    std::string_view name;
    Environment environment;
    bool colours;   // SGR sequences, the reset at the end included
    bool clearing;  // the clearing at the end
};

void PrintTo(const ConventionCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalConventions : public ::testing::TestWithParam<ConventionCase> {};

// A whole pass on the planet path and the answer 2, as a person at that terminal gets it.
TEST_P(TerminalConventions, EscapesAsTheEnvironmentAllows) {
    const ConventionCase& c = GetParam();
    TerminalSession session(c.environment);
    std::deque<std::string> again{"2"};
    ASSERT_FALSE(
        session.answer_until(standard_replies("1"), again, again_prompt, 2, dialogue_timeout))
        << session.screen().dump();
    const std::optional<Ending> ending = session.finish(dialogue_timeout);
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->exited_with(0)) << ending->describe();

    // The line editor turns the terminal's bracketed paste on while it reads a line: a mode of
    // the terminal, which NO_COLOR leaves alone.
    std::string received = session.received();
    for (const std::string_view mode : {"\x1b[?2004h", "\x1b[?2004l"}) {
        for (std::size_t at = received.find(mode); at != std::string::npos;
             at = received.find(mode, at)) {
            received.erase(at, mode.size());
        }
    }
    // The terminal turns each line feed into a line end of its own.
    EXPECT_NE(received.find("VARNOSK 2.0\r"), std::string::npos) << received;
    EXPECT_NE(received.find("      -34.323643\r"), std::string::npos) << received;
    EXPECT_EQ(received.find("\x1b[0;32m") != std::string::npos, c.colours) << received;
    EXPECT_EQ(received.ends_with("\x1b[0m"), c.colours) << received;
    EXPECT_EQ(received.find(clearing) != std::string::npos, c.clearing) << received;
    if (!c.colours && !c.clearing) {
        EXPECT_EQ(received.find('\x1b'), std::string::npos) << received;
    }
    if (!c.colours && c.clearing) {
        // The clearing is the only sequence, and the last bytes of the run.
        EXPECT_EQ(received.find('\x1b'), received.size() - clearing.size()) << received;
    }
}

Environment only(std::string name, std::optional<std::string> value) {
    return {
        Variable{std::move(name), std::move(value)}
    };
}

const ConventionCase convention_cases[] = {
    ConventionCase{                 "xterm",{},          true,true                                                                                                     },
    ConventionCase{          "no_color_set",                          only("NO_COLOR",          "1"), false,true},
    ConventionCase{        "no_color_empty",                          only("NO_COLOR",           ""),  true,     true},
    ConventionCase{             "term_dumb",                              only("TERM",       "dumb"), false,          false},
    ConventionCase{            "term_unset",                              only("TERM", std::nullopt), false,                                       false},
    ConventionCase{"term_dumb_and_no_color",
                   Environment{Variable{"TERM", "dumb"}, Variable{"NO_COLOR", "yes"}},         false,
                   false                    },
};

INSTANTIATE_TEST_SUITE_P(Environments, TerminalConventions, ::testing::ValuesIn(convention_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace varnosk::end_to_end

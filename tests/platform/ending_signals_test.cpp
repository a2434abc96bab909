// The handlers of the signals that end a run, as the terminal device and the line editor
// install them one over the other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace {

// The pipe that the actions write their names to, in the child.
int trace_descriptor = -1;

void first_action() {
    static_cast<void>(varnosk::platform::write_all(trace_descriptor, "first "));
}
void second_action() {
    static_cast<void>(varnosk::platform::write_all(trace_descriptor, "second "));
}

struct ChainCase {
    std::string_view name;
    int signal_number;
    bool second_removed;
    std::string_view trace;
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

const ChainCase chain_cases[] = {
    {              "BreakKeyRunsTheLaterSetFirst",  SIGINT, false, "second first "},
    {                                 "Terminate", SIGTERM, false, "second first "},
    {                                    "HangUp",  SIGHUP, false, "second first "},
    {          "QuitReachesOnlyTheSetThatAskedIt", SIGQUIT, false,       "second "},
    {"ARemovedSetLeavesTheEarlierOneAsItWasFound",  SIGINT,  true,        "first "},
};

class EndingSignalChain : public testing::TestWithParam<ChainCase> {};

// In a child: each set runs its action once, the later first, and the signal then takes its
// default effect.
TEST_P(EndingSignalChain, EachSetActsOnceThenTheSignalEndsTheRun) {
    if (std::getenv("VARNOSK_UNDER_EMULATOR") != nullptr) {
        GTEST_SKIP() << "a forked child does not run under the user-mode emulator";
    }
    const ChainCase& c = GetParam();
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit no_core{0, 0};  // the quit key's default effect would write one
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::close(ends[0]);
        trace_descriptor = ends[1];
        varnosk::platform::install_ending_signal_action(first_action, false);
        varnosk::platform::install_ending_signal_action(second_action, true);
        if (c.second_removed) {
            varnosk::platform::remove_ending_signal_action(second_action);
        }
        ::raise(c.signal_number);
        ::_exit(42);
    }
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::string trace;
    char block[64];
    for (ssize_t got = 0; (got = ::read(ends[0], block, sizeof block)) > 0;) {
        trace.append(block, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    EXPECT_EQ(trace, c.trace);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndingSignalChain, testing::ValuesIn(chain_cases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

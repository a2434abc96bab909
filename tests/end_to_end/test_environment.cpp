// The environment that every program started by these tests inherits.
#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

class ProgramEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // The line editor's keys follow the terminal type, and libvterm is an xterm.
        ::setenv("TERM", "xterm", 1);
        // No test keeps answers in the home of whoever runs it; the tests of the history file
        // name files of their own.
        ::setenv("VARNOSK_HISTORY", "", 1);
    }
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

}  // namespace

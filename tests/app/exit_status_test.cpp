// The end of a run that a missing library stops: what it printed kept, the reason on standard
// error, status 1.
#include "app/exit_status.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "numeric/faults.hpp"
#include "support/capture.hpp"

namespace {

using varnosk::state::DialogueState;

// A capture that counts the flushes: the buffered devices write out what they hold then.
class FlushCountingDevice : public varnosk::console::CaptureDevice {
  public:
    void flush() override { ++flushes; }
    int flushes = 0;
};

int printing_then_missing_mpfr(DialogueState& /*state*/) {
    varnosk::console::say("     the pass so far\r\n");
    throw varnosk::numeric::MissingLibrary(
        "an exact function value needs GNU MPFR (libmpfr.so.6): file too short");
}

TEST(ExitStatus, AMissingLibraryEndsTheRunWithItsReasonAndStatusOne) {
    varnosk::console::StringInput input("");
    FlushCountingDevice device;
    varnosk::console::Console console(device, input);
    const varnosk::console::ActiveConsole active(console);
    DialogueState state{};
    ::testing::internal::CaptureStderr();
    const int status = varnosk::app::run_to_exit_status(state, input, printing_then_missing_mpfr);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(errors,
              "varnosk: an exact function value needs GNU MPFR (libmpfr.so.6): file too short\n");
    EXPECT_EQ(device.output(), "     the pass so far\r\n");
    EXPECT_EQ(device.flushes, 1);
}

}  // namespace

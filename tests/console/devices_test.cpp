// The two devices of a real run: plain text on a file or pipe, and a terminal driven by SGR.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/plain_device.hpp"
#include "console/terminal_device.hpp"
#include "support/capture.hpp"

namespace {

using varnosk::console::Escapes;
using varnosk::console::PlainDevice;
using varnosk::console::Stream;
using varnosk::console::TerminalDevice;
using varnosk::console::WriteFailure;

// A pipe standing for standard output (and error); its reading end never blocks.
class Pipe {
  public:
    Pipe() {
        EXPECT_EQ(::pipe(ends_.data()), 0);
        ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
    }
    ~Pipe() {
        ::close(ends_[0]);
        close_writing_end();
    }
    // A copy would close the same two descriptors a second time.
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    [[nodiscard]] int writing_end() const { return ends_[1]; }
    void close_writing_end() {
        // The mark -1 keeps the destructor from closing a descriptor that a test has already
        // closed, whose number may by then belong to another file.
        if (ends_[1] >= 0) {
            ::close(ends_[1]);
            ends_[1] = -1;
        }
    }
    /// What has arrived since the last call.
    std::string take() {
        std::string got;
        char buffer[4096];
        ssize_t count = 0;
        // The loop ends on 0 once the writing end is closed, or on -1 when the pipe is empty but
        // still open. Without O_NONBLOCK the second case would wait for ever, because the tests
        // hold the writing end in this same process.
        while ((count = ::read(ends_[0], buffer, sizeof buffer)) > 0) {
            got.append(buffer, static_cast<std::size_t>(count));
        }
        return got;
    }

  private:
    std::array<int, 2> ends_{-1, -1};
};

// Standard input that notes what had reached standard output when it was read.
class WatchingInput : public varnosk::console::InputSource {
  public:
    // The pipe is held by reference and must outlive this input. What is taken from it here no
    // longer appears in a test's own later take().
    WatchingInput(Pipe& output, std::string text) : output_(output), text_(std::move(text)) {}
    std::size_t read_some(char* buffer, std::size_t size) override {
        // The output is drained before the marker is added, so text standing ahead of "<read>" had
        // arrived before the answer was asked for.
        seen += output_.take();
        seen += "<read>";
        // As much text as fits is handed out at once, so several typed lines can come in one read.
        // When the text is used up the count is 0, the end of input.
        const std::size_t count = std::min(size, text_.size());
        text_.copy(buffer, count);
        text_.erase(0, count);
        return count;
    }
    std::string seen;

  private:
    Pipe& output_;
    std::string text_;
};

// ---------------------------------------------------------------- plain mode

TEST(PlainMode, ConsoleTextFirstAndTheStreamsLineEndsAtTheEnd) {
    Pipe output;
    PlainDevice device(output.writing_end(), output.writing_end());
    varnosk::console::StringInput input("");
    varnosk::console::Console console(device, input);
    const varnosk::console::ActiveConsole active(console);
    varnosk::console::set_colour(2);
    varnosk::console::write_stdout("\n");
    varnosk::console::write_stdout("\n");
    varnosk::console::say("VARNOSK 2.0\r\n");
    varnosk::console::set_colour(7);
    varnosk::console::clear_screen();
    device.finish();
    // The two line ends were written first but come last: the stream's text is held until
    // finish(), while console text goes ahead of it. Each "\n" has become "\r\n", and neither the
    // colours nor the clearing leaves a trace.
    EXPECT_EQ(output.take(), "VARNOSK 2.0\r\n\r\n\r\n");
}

TEST(PlainMode, EveryPromptIsOutBeforeItsAnswerIsRead) {
    Pipe output;
    PlainDevice device(output.writing_end(), output.writing_end());
    // Both answers come in the first block, so the second question needs no read of the input.
    WatchingInput input(output, "40\n2\n");
    varnosk::console::Console console(device, input);
    const varnosk::console::ActiveConsole active(console);
    varnosk::numeric::Real32 latitude;
    std::int16_t again = 0;
    const varnosk::console::Question latitude_question{"     input latitude\r\n"};
    const varnosk::console::Question again_question{"      do again? 1=y 2=n\r\n"};
    varnosk::console::say(latitude_question);
    varnosk::console::ask(latitude_question, latitude);
    varnosk::console::say(again_question);
    varnosk::console::ask(again_question, again);
    EXPECT_EQ(input.seen, "     input latitude\r\n<read>");
    EXPECT_EQ(again, 2);  // the second answer came from the block already read
    // The second prompt is still held, because it is a read that pushes prompts out and none has
    // happened since. finish() then delivers it.
    EXPECT_EQ(output.take(), "");
    device.finish();
    EXPECT_EQ(output.take(), "      do again? 1=y 2=n\r\n");
}

// Both streams share one pipe, so the order of arrival can be checked. The error text must neither
// overtake the console text said before it nor wait behind the text said after it, and its "\n"
// becomes "\r\n".
TEST(PlainMode, StandardErrorAtItsPlaceAsTwoToOneShowsIt) {
    Pipe output;
    PlainDevice device(output.writing_end(), output.writing_end());
    varnosk::console::StringInput input("");
    varnosk::console::Console console(device, input);
    const varnosk::console::ActiveConsole active(console);
    varnosk::console::say("     the altitude is\r\n");
    varnosk::console::write_stderr("sqrt: DOMAIN error\n");
    varnosk::console::say("      +NAN\r\n");
    device.finish();
    EXPECT_EQ(output.take(), "     the altitude is\r\nsqrt: DOMAIN error\r\n      +NAN\r\n");
}

TEST(PlainMode, TheStreamWritesItsBufferWhenFull) {
    Pipe output;
    PlainDevice device(output.writing_end(), output.writing_end());
    device.put_text("x", 0x02);
    device.standard_output(std::string(600, 'y'));
    // The stream's buffer holds 512 bytes: of the 600 given, 512 go out now and 88 wait for
    // finish(). The held "x" is sent ahead of the full block, which keeps the order of the calls.
    EXPECT_EQ(output.take(), "x" + std::string(512, 'y'));
    device.finish();
    EXPECT_EQ(output.take(), std::string(88, 'y'));
}

// The inner block ends before the pipe is read, so the text must have been written by the device's
// destructor.
TEST(PlainMode, NothingHeldIsLostWithoutFinish) {
    Pipe output;
    {
        PlainDevice device(output.writing_end(), output.writing_end());
        device.put_text("said", 0x02);
        device.standard_output("\r\n");
    }
    EXPECT_EQ(output.take(), "said\r\n");
}

// ---------------------------------------------------------------- terminal mode

struct SgrCase {
    std::string_view name;
    std::uint8_t attribute;
    std::string_view sequence;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of its raw bytes.
void PrintTo(const SgrCase& c, std::ostream* os) {
    *os << c.name;
}

// The low three bits of an attribute count blue as 1 and red as 4, while SGR counts red as 1 and
// blue as 4, so 0x01 gives 34 and 0x04 gives 31. Bit 3 moves the colour from the 30s to the 90s,
// and bit 7 adds the blink code 5: 0x84 gives "5;31". The background bits are dropped, so 0x72 is
// plain green. The leading 0 ends whatever an earlier sequence had set, blinking included.
const SgrCase sgr_cases[] = {
    {             "Black", 0x00,   "\x1b[0;30m"},
    {              "Blue", 0x01,   "\x1b[0;34m"},
    {             "Green", 0x02,   "\x1b[0;32m"},
    {              "Cyan", 0x03,   "\x1b[0;36m"},
    {               "Red", 0x04,   "\x1b[0;31m"},
    {           "Magenta", 0x05,   "\x1b[0;35m"},
    {             "Brown", 0x06,   "\x1b[0;33m"},
    {         "LightGrey", 0x07,   "\x1b[0;37m"},
    {          "DarkGrey", 0x08,   "\x1b[0;90m"},
    {         "LightBlue", 0x09,   "\x1b[0;94m"},
    {        "LightGreen", 0x0A,   "\x1b[0;92m"},
    {         "LightCyan", 0x0B,   "\x1b[0;96m"},
    {          "LightRed", 0x0C,   "\x1b[0;91m"},
    {      "LightMagenta", 0x0D,   "\x1b[0;95m"},
    {            "Yellow", 0x0E,   "\x1b[0;93m"},
    {             "White", 0x0F,   "\x1b[0;97m"},
    {       "BlinkingRed", 0x84, "\x1b[0;5;31m"},
    {"BackgroundNeverSet", 0x72,   "\x1b[0;32m"},
};

class TerminalColour : public testing::TestWithParam<SgrCase> {};

TEST_P(TerminalColour, MapsTheAttributeToSgr) {
    EXPECT_EQ(varnosk::console::sgr_for_attribute(GetParam().attribute), GetParam().sequence);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalColour, testing::ValuesIn(sgr_cases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TerminalMode, EverythingGoesOutAtOnceWithColourOnlyWhenItChanges) {
    Pipe output;
    TerminalDevice device(output.writing_end(), output.writing_end());
    // Stream text carries no attribute of its own, so no colour sequence precedes it, even at the
    // start of a run.
    device.standard_output("\r\n\r\n");
    EXPECT_EQ(output.take(), "\r\n\r\n");
    device.put_text("VARNOSK 2.0\r\n", 0x02);
    EXPECT_EQ(output.take(), "\x1b[0;32mVARNOSK 2.0\r\n");
    device.put_text("     julian day\r\n", 0x02);
    EXPECT_EQ(output.take(), "     julian day\r\n");
    device.put_text("     input latitude\r\n", 0x04);
    EXPECT_EQ(output.take(), "\x1b[0;31m     input latitude\r\n");
    // Error text is shown in whatever colour is current, here still red, and does not disturb the
    // remembered attribute.
    device.standard_error("sqrt: DOMAIN error\r\n");
    EXPECT_EQ(output.take(), "sqrt: DOMAIN error\r\n");
    device.clear(0x07);
    // The new colour is set before the erasing. Erasing with "2J" leaves the cursor where it is,
    // so "H" must follow to bring it to the top left.
    EXPECT_EQ(output.take(), "\x1b[0;37m\x1b[2J\x1b[H");
    device.finish();
    EXPECT_EQ(output.take(), "\x1b[0m");
}

TEST(TerminalMode, ResetWhenTheRunEndsWithoutFinish) {
    Pipe output;
    {
        TerminalDevice device(output.writing_end(), output.writing_end());
        device.put_text("x", 0x04);
    }
    EXPECT_EQ(output.take(), "\x1b[0;31mx\x1b[0m");
}

TEST(TerminalMode, PutsBackTheSignalHandlersItFound) {
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        Pipe output;
        const TerminalDevice device(output.writing_end(), output.writing_end());
        struct sigaction during {};
        ::sigaction(SIGTERM, nullptr, &during);
        // Without this check the comparison at the end would also pass for a device that never
        // installed a handler.
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    // The device is gone by now, so its destructor must have put the handler back.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// The same run as in EverythingGoesOutAtOnceWithColourOnlyWhenItChanges, with fewer escapes.
TEST(TerminalMode, WithoutColoursOnlyTheClearingAndWithoutEscapesNothing) {
    // In both of these modes the colour, the blinking of 0x84 and the final reset leave nothing in
    // the output. The single difference is the clearing sequence.
    for (const Escapes escapes : {Escapes::clear_only, Escapes::none}) {
        Pipe output;
        TerminalDevice device(output.writing_end(), output.writing_end(), escapes);
        device.standard_output("\r\n\r\n");
        device.put_text("VARNOSK 2.0\r\n", 0x02);
        device.put_text("     input latitude\r\n", 0x84);
        device.clear(0x07);
        device.finish();
        EXPECT_EQ(output.take(), std::string("\r\n\r\nVARNOSK 2.0\r\n     input latitude\r\n") +
                                     (escapes == Escapes::clear_only ? "\x1b[2J\x1b[H" : ""));
    }
}

// A descriptor on which every write fails: the full device.
class FullDevice {
  public:
    FullDevice() : descriptor_(::open("/dev/full", O_WRONLY | O_CLOEXEC)) {
        EXPECT_GE(descriptor_, 0);
    }
    ~FullDevice() { ::close(descriptor_); }
    FullDevice(const FullDevice&) = delete;
    FullDevice& operator=(const FullDevice&) = delete;
    [[nodiscard]] int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

// The failure is thrown once, naming its stream; what follows, the end of the run included,
// writes nothing more to that stream and fails no more.
TEST(WriteFailures, ThrownOnceWithTheStreamAndTheError) {
    FullDevice full;
    Pipe other;
    {
        // The first descriptor is standard output and the second standard error. Having one of
        // them fail shows that the other keeps working.
        PlainDevice device(full.descriptor(), other.writing_end());
        // The plain device just holds this text, so the failure can appear no earlier than
        // flush().
        device.put_text("enter year\r\n", 0x02);
        try {
            device.flush();
            ADD_FAILURE() << "no failure thrown";
        } catch (const WriteFailure& failure) {
            EXPECT_EQ(failure.stream(), Stream::standard_output);
            EXPECT_EQ(failure.error_number(), ENOSPC);
        }
        device.put_text("enter month\r\n", 0x02);
        EXPECT_NO_THROW(device.finish());
        device.standard_error("arithmetic fault: overflow\r\n");
    }
    EXPECT_EQ(other.take(), "arithmetic fault: overflow\r\n");
    {
        // The roles are swapped: standard error fails now, and standard output is the pipe.
        TerminalDevice device(other.writing_end(), full.descriptor());
        device.put_text("      +NAN\r\n", 0x04);
        try {
            // The terminal device writes at once, so the failure comes out of this very call, with
            // no flush.
            device.standard_error("sqrt: DOMAIN error\r\n");
            ADD_FAILURE() << "no failure thrown";
        } catch (const WriteFailure& failure) {
            EXPECT_EQ(failure.stream(), Stream::standard_error);
        }
        EXPECT_NO_THROW(device.standard_error("sqrt: DOMAIN error\r\n"));
    }
    // The failed error stream did not stop the destructor from sending the reset to standard
    // output.
    EXPECT_EQ(other.take(), "\x1b[0;31m      +NAN\r\n\x1b[0m");
}

// Linux opens a directory for reading but fails each read with EISDIR. The reader sees a count of
// 0, just as at a normal end of input, so the stored error number is what tells the two apart.
TEST(ReadFailures, ADirectoryReadsAsTheEndOfInputAndKeepsItsError) {
    const int directory = ::open("/", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    varnosk::console::DescriptorInput input(directory);
    EXPECT_EQ(input.read_error(), 0);
    char buffer[16];
    EXPECT_EQ(input.read_some(buffer, sizeof buffer), 0u);
    EXPECT_EQ(input.read_error(), EISDIR);
    EXPECT_EQ(input.read_some(buffer, sizeof buffer), 0u);
    ::close(directory);
}

struct SignalCase {
    std::string_view name;
    int signal_number;
    // Stands for a run begun under nohup, where the hang-up signal is already ignored when the
    // device is made.
    bool ignored_at_start;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

const SignalCase signal_cases[] = {
    {        "BreakKey",  SIGINT, false},
    {       "Terminate", SIGTERM, false},
    {          "HangUp",  SIGHUP, false},
    {"HangUpUnderNohup",  SIGHUP,  true},
};

class TerminalSignal : public testing::TestWithParam<SignalCase> {};

// A child process in terminal mode gets the signal: the attributes are reset, then the signal
// takes its default effect, unless the run started with it ignored.
TEST_P(TerminalSignal, ResetsThenTakesTheDefaultEffect) {
    if (std::getenv("VARNOSK_UNDER_EMULATOR") != nullptr) {
        GTEST_SKIP() << "a forked child does not run under the user-mode emulator; the "
                        "end-to-end signal tests cover this path there";
    }
    const SignalCase& c = GetParam();
    Pipe output;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The signal must be ignored before the device exists, since the device has to find that
        // setting and leave it in force.
        if (c.ignored_at_start) {
            ::signal(c.signal_number, SIG_IGN);
        }
        TerminalDevice device(output.writing_end(), output.writing_end());
        // The text reaches the pipe at once, so it is there even though the child may die on the
        // next line. _exit(42) is reached if the signal did not end the process, and it skips the
        // destructors, so no reset is written on that path.
        device.put_text("x", 0x04);
        ::raise(c.signal_number);
        ::_exit(42);
    }
    int status = 0;
    // Waiting first means that whatever the child wrote is in the pipe before it is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignored_at_start) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 42);
        EXPECT_EQ(output.take(), "\x1b[0;31mx");
    } else {
        // The child must die of the signal itself and not exit with a code after tidying up, so
        // that its parent learns the true cause.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.signal_number);
        EXPECT_EQ(output.take(), "\x1b[0;31mx\x1b[0m");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalSignal, testing::ValuesIn(signal_cases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

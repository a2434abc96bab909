// The console state and the primitives that only move it: set_colour, write_stdout, write_stderr.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "support/capture.hpp"

namespace {

using varnosk::console::CaptureDevice;
using varnosk::console::CaptureSession;
using varnosk::console::Console;

struct ColourCase {
    std::string_view name;
    std::uint8_t attribute_before;
    std::int16_t value;
    std::uint8_t attribute_after;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

// The result keeps bits 4 to 6 of the attribute before, and takes bit 7 and bits 0 to 3 from the
// value. So 0x17 with 0x8F gives 0x10 + 0x8F = 0x9F, and -1, whose low byte is 0xFF, turns 0x27
// into 0x20 + 0x8F = 0xAF.
const ColourCase colour_cases[] = {
    {                "GreenOnBlack", 0x07,     2, 0x02},
    {       "RedKeepsTheBackground", 0x17,     4, 0x14},
    {         "BlinkComesFromValue", 0x17,  0x8F, 0x9F},
    {"BackgroundBitsOfValueIgnored", 0x17,  0x72, 0x12},
    {              "BlinkIsCleared", 0x9F,     7, 0x17},
    {           "MinusOneIsAllBits", 0x27,    -1, 0xAF},
    {             "HighByteIgnored", 0x37, 0x102, 0x32},
};

class SetColour : public testing::TestWithParam<ColourCase> {};

TEST_P(SetColour, KeepsTheBackgroundTakesForegroundAndBlink) {
    const ColourCase& c = GetParam();
    CaptureDevice device;
    varnosk::console::StringInput input("");
    Console console(device, input);
    console.set_attribute(c.attribute_before);
    // set_colour takes no console argument, so this one has to be made the active console before
    // the call.
    const varnosk::console::ActiveConsole active(console);
    varnosk::console::set_colour(c.value);
    EXPECT_EQ(console.attribute(), c.attribute_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetColour, testing::ValuesIn(colour_cases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ConsoleState, StartsWithTheBlinkBitCleared) {
    CaptureDevice device;
    varnosk::console::StringInput input("");
    EXPECT_EQ(Console(device, input).attribute(), 0x07);
    // The starting attribute loses bit 7 but keeps its background bits: 0x9E becomes 0x1E.
    EXPECT_EQ(Console(device, input, 0x9E).attribute(), 0x1E);
}

TEST(WriteStdout, LineEndsBecomeCarriageReturnLineFeed) {
    CaptureSession session("");
    varnosk::console::write_stdout("\n");
    varnosk::console::write_stdout("a\nb\n");
    // The output is compared after finish(), so that text still held for the stream is counted
    // too.
    session.device().finish();
    EXPECT_EQ(session.output(), "\r\na\r\nb\r\n");
}

TEST(WriteStderr, TextModeAndInOrderWithTheConsoleText) {
    CaptureSession session("");
    varnosk::console::say("     the altitude is\r\n");
    // The console text already ends in \r\n and passes unchanged, while write_stderr puts the \r
    // before its \n.
    varnosk::console::write_stderr("arithmetic fault: overflow\n");
    EXPECT_EQ(session.errors(), "arithmetic fault: overflow\r\n");
    EXPECT_EQ(session.device().interleaved(),
              "     the altitude is\r\narithmetic fault: overflow\r\n");
}

}  // namespace

// What the console shows: cells, attributes, cursor, wrapping, scrolling, clearing and echo.
#include "support/virtual_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "numeric/extended.hpp"

namespace {

using varnosk::console::ScreenSession;
using varnosk::console::VirtualScreen;
using Position = VirtualScreen::Position;

// The low four bits are the foreground and the next three the background, so colour 4 over this
// value gives 0x14.
constexpr std::uint8_t grey_on_blue = 0x17;

// Every cell of a row has the attribute.
void expect_row_attribute(const VirtualScreen& screen, int row, std::uint8_t attribute) {
    for (int column = 0; column < screen.width(); ++column) {
        // ASSERT_EQ leaves only this helper at the first wrong cell; the calling test goes on with
        // its next check.
        ASSERT_EQ(screen.attribute_at(column, row), attribute) << "column " << column;
    }
}

// What a text must leave on a fresh default screen. Positions are {column, row}, both counted from
// 0.
struct SayCase {
    std::string_view name;
    std::string_view text;
    std::string_view row0;
    std::string_view row1;
    Position cursor;
};

// googletest finds this overload through the type's namespace and names the case in its messages
// instead of dumping its bytes.
void PrintTo(const SayCase& c, std::ostream* os) {
    *os << c.name;
}

// Row texts come without trailing blanks. In "ab\ncd" the line feed keeps column 2, so "cd" fills
// columns 2 and 3 of row 1 and the cursor ends at {4, 1}.
const SayCase say_cases[] = {
    {    "LineEndStartsTheNextRow", "ab\r\ncd",  "ab",   "cd", {2, 1}},
    {      "LineFeedOnlyMovesDown",   "ab\ncd",  "ab", "  cd", {4, 1}},
    {"CarriageReturnGoesToColumn0",   "abc\rX", "Xbc",     "", {1, 0}},
    {   "LineEndsAloneMoveNothing", "\r\n\r\n",    "",     "", {0, 2}},
};

// Used by the TEST_P alone. The plain TESTs below can share its name because the instantiated
// suite is registered as Cases/SayOnScreen.
class SayOnScreen : public testing::TestWithParam<SayCase> {};

TEST_P(SayOnScreen, PutsCharactersAndMovesTheCursor) {
    const SayCase& c = GetParam();
    VirtualScreen screen;
    screen.put_text(c.text, 0x02);
    EXPECT_EQ(screen.row_text(0), c.row0);
    EXPECT_EQ(screen.row_text(1), c.row1);
    EXPECT_EQ(screen.cursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(Cases, SayOnScreen, testing::ValuesIn(say_cases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SayOnScreen, CharactersTakeTheAttributeAndBlanksKeepTheirs) {
    VirtualScreen screen(80, 25, grey_on_blue);
    screen.put_text("ab", 0x12);
    // The line end moves the cursor but paints nothing, so the cell after the "c" keeps the
    // attribute the screen was filled with.
    screen.put_text("c\r\n", 0x14);
    EXPECT_EQ(screen.attribute_at(0, 0), 0x12);
    EXPECT_EQ(screen.attribute_at(1, 0), 0x12);
    EXPECT_EQ(screen.attribute_at(2, 0), 0x14);
    EXPECT_EQ(screen.attribute_at(3, 0), grey_on_blue);
}

TEST(SayOnScreen, WrapsPastTheRightEdgeAtOnce) {
    VirtualScreen screen(10, 3);
    screen.put_text("0123456789", 0x02);
    EXPECT_EQ(screen.cursor(), (Position{0, 1}));  // already on the next row, before "Z"
    screen.put_text("Z", 0x02);
    EXPECT_EQ(screen.row_text(0), "0123456789");
    EXPECT_EQ(screen.row_text(1), "Z");
}

TEST(SayOnScreen, ScrollsAtTheBottomInTheAttributeCurrentThen) {
    // Red altitude and azimuth lines on the bottom rows of a blue screen.
    VirtualScreen screen(80, 25, grey_on_blue, {0, 23});
    // This line end goes from row 23 to row 24, which still exists; the next one has no row below
    // it and scrolls.
    screen.put_text("     the altitude is\r\n", 0x14);
    EXPECT_EQ(screen.scrolled_rows(), 0);
    screen.put_text("      -34.323643\r\n", 0x14);
    EXPECT_EQ(screen.scrolled_rows(), 1);
    EXPECT_EQ(screen.row_text(22), "     the altitude is");
    EXPECT_EQ(screen.row_text(23), "      -34.323643");
    EXPECT_EQ(screen.row_text(24), "");
    // The row that a scroll brings in takes the attribute of the text that caused it, not the
    // screen's first one.
    expect_row_attribute(screen, 24, 0x14);
    EXPECT_EQ(screen.cursor(), (Position{0, 24}));
    screen.put_text("x\r\n", 0x17);
    EXPECT_EQ(screen.row_text(23), "x");
    expect_row_attribute(screen, 24, 0x17);
    // One of the six leading spaces of the -34.323643 line, which two scrolls took from row 24 to
    // 22. Written spaces carry an attribute, and it moves with them.
    EXPECT_EQ(screen.attribute_at(5, 22), 0x14);
}

TEST(SayOnScreen, WrapAtTheBottomRightScrolls) {
    VirtualScreen screen(4, 2, 0x07, {0, 1});
    // The "d" fills the last cell, so the wrap itself scrolls, without a line end in the text.
    screen.put_text("abcd", 0x02);
    EXPECT_EQ(screen.row_text(0), "abcd");
    EXPECT_EQ(screen.row_text(1), "");
    expect_row_attribute(screen, 1, 0x02);
    EXPECT_EQ(screen.cursor(), (Position{0, 1}));
}

TEST(ClearScreen, BlanksInTheCurrentAttributeAndHomesTheCursor) {
    ScreenSession session("", ScreenSession::Input::typed, 80, 25, grey_on_blue, {0, 12});
    varnosk::console::set_colour(7);
    varnosk::console::say("text\r\n");
    varnosk::console::set_colour(4);
    varnosk::console::clear_screen();
    const VirtualScreen& screen = session.screen();
    EXPECT_EQ(screen.screen_text(), "");
    EXPECT_EQ(screen.cursor(), (Position{0, 0}));
    for (int row = 0; row < screen.height(); ++row) {
        // Colour 4 replaces only the foreground; background 1 of the starting 0x17 stays.
        expect_row_attribute(screen, row, 0x14);
    }
}

TEST(StandardOutput, StartUpLineEndsMoveTheSharedCursorBeforeTheBanner) {
    ScreenSession session("", ScreenSession::Input::typed, 80, 25, 0x07, {0, 10});
    session.screen().put_text("C:\\>varnosk", 0x07);  // the command line the shell left
    varnosk::console::set_colour(2);
    // Unlike a bare line feed in put_text, this one also returns to column 0: the command line
    // left the cursor in column 11, yet the banner starts at the left edge.
    varnosk::console::write_stdout("\n");
    varnosk::console::write_stdout("\n");
    varnosk::console::say("VARNOSK 2.0\r\n");
    const VirtualScreen& screen = session.screen();
    EXPECT_EQ(screen.row_text(10), "C:\\>varnosk");
    EXPECT_EQ(screen.row_text(11), "");
    EXPECT_EQ(screen.row_text(12), "VARNOSK 2.0");
    EXPECT_EQ(screen.attribute_at(0, 12), 0x02);
    EXPECT_EQ(screen.cursor(), (Position{0, 13}));
}

TEST(StandardOutput, LineEndsAtTheBottomScroll) {
    VirtualScreen screen(80, 25, 0x07, {3, 24});
    screen.standard_output("\r\n\r\n");
    EXPECT_EQ(screen.scrolled_rows(), 2);
    EXPECT_EQ(screen.cursor(), (Position{0, 24}));
}

TEST(StandardError, ShownAtTheCursorAndKept) {
    VirtualScreen screen;
    screen.put_text("a\r\n", 0x04);
    // No attribute is passed; the text appears in that of the text before it.
    screen.standard_error("sqrt: DOMAIN error\r\n");
    EXPECT_EQ(screen.row_text(1), "sqrt: DOMAIN error");
    EXPECT_EQ(screen.attribute_at(0, 1), 0x04);
    EXPECT_EQ(screen.errors(), "sqrt: DOMAIN error\r\n");
}

TEST(Echo, TypedLinesAppearAfterTheirPromptsWithALineEnd) {
    ScreenSession session("12 30\n-5\n");
    varnosk::console::set_colour(2);
    const varnosk::console::Question local_time{"enter local time in hours,mins\r\n"};
    const varnosk::console::Question zone_question{"enter zone\r\n"};
    varnosk::console::say(local_time);
    varnosk::numeric::Real32 hours;
    varnosk::numeric::Real32 minutes;
    std::int16_t zone = 0;
    // Here say shows the prompt and ask only reads and echoes; if ask showed it too, the screen
    // text would hold it twice.
    varnosk::console::ask(local_time, hours);
    varnosk::console::ask(local_time, minutes);  // from the same line: no second echo
    varnosk::console::say(zone_question);
    varnosk::console::ask(zone_question, zone);
    const VirtualScreen& screen = session.screen();
    EXPECT_EQ(screen.screen_text(), "enter local time in hours,mins\n12 30\nenter zone\n-5\n");
    EXPECT_EQ(screen.attribute_at(0, 1), 0x02);
    EXPECT_EQ(screen.cursor(), (Position{0, 4}));
    EXPECT_EQ(zone, -5);
}

TEST(Echo, RedirectedInputIsNotEchoed) {
    ScreenSession session("7\n", ScreenSession::Input::redirected);
    const varnosk::console::Question prompt{"prompt\r\n"};
    varnosk::console::say(prompt);
    std::int16_t answer = 0;
    varnosk::console::ask(prompt, answer);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(session.screen().screen_text(), "prompt\n");
}

TEST(Echo, AnUnfinishedLastLineHasNoLineEnd) {
    VirtualScreen screen;
    varnosk::console::StringInput typed("1\n23");
    varnosk::console::KeyboardInput keyboard(typed, screen);
    char buffer[512];
    // A read hands over one line at most, however large the buffer: 2 bytes for "1\n", 2 for "23",
    // then 0 at the end.
    EXPECT_EQ(keyboard.read_some(buffer, sizeof buffer), 2u);
    EXPECT_EQ(keyboard.read_some(buffer, sizeof buffer), 2u);
    EXPECT_EQ(keyboard.read_some(buffer, sizeof buffer), 0u);
    // screen_text itself ends the last row with a line feed. The cursor, still right after "23",
    // shows that none was echoed.
    EXPECT_EQ(screen.screen_text(), "1\n23\n");
    EXPECT_EQ(screen.cursor(), (Position{2, 1}));
}

TEST(Session, AttributeStartsFromTheCellUnderTheCursorWithoutBlink) {
    ScreenSession session("", ScreenSession::Input::typed, 80, 25, 0x9E, {5, 5});
    // 0x9E has the blink bit 0x80 set; without it 0x1E remains.
    EXPECT_EQ(session.console().attribute(), 0x1E);
}

}  // namespace

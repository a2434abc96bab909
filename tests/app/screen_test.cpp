// What a user sees on a console screen of 80 by 25 cells, typed answers echoed.
#include <gtest/gtest.h>

#include <string>

#include "app/dialogue.hpp"
#include "console/console.hpp"
#include "support/virtual_screen.hpp"

namespace {

using varnosk::console::ScreenPosition;
using varnosk::console::ScreenSession;

constexpr std::uint8_t green = 0x02;
constexpr std::uint8_t red = 0x04;

// Saturn from 75 W, 40 N at 10 pm on 1997-06-15 in zone -5.
constexpr const char* typical_answers = "22 0\n-5\n1997\n6\n15\n75\n1\n5\n40\n";

int row_of(const varnosk::console::VirtualScreen& screen, const std::string& text) {
    for (int row = 0; row < screen.height(); ++row) {
        if (screen.row_text(row) == text) {
            return row;
        }
    }
    return -1;
}

TEST(Screen, APassScrollsAndTheRowsBroughtInTakeTheColourOfTheirMoment) {
    ScreenSession session(typical_answers);
    varnosk::console::set_colour(2);
    varnosk::state::DialogueState state;
    varnosk::app::run_pass(state);
    const auto& screen = session.screen();

    EXPECT_GT(screen.scrolled_rows(), 0);
    EXPECT_EQ(screen.cursor(), (ScreenPosition{0, 24}));
    EXPECT_EQ(screen.row_text(23), "      44.747906");
    EXPECT_EQ(screen.attribute_at(6, 23), red);
    // The bottom row came in when the azimuth line ended, in red, on the black background.
    for (const int column : {0, 40, 79}) {
        EXPECT_EQ(screen.character_at(column, 24), ' ');
        EXPECT_EQ(screen.attribute_at(column, 24), red);
    }
    const int ra_row = row_of(screen, "     1.182299");
    ASSERT_GE(ra_row, 0);
    EXPECT_EQ(screen.attribute_at(5, ra_row), green);
    const int latitude_row = row_of(screen, "     input latitude");
    ASSERT_GE(latitude_row, 0);
    EXPECT_EQ(screen.attribute_at(5, latitude_row), red);
    // The typed latitude is echoed on the row after its prompt.
    EXPECT_EQ(screen.row_text(latitude_row + 1), "40");
    EXPECT_EQ(screen.row_text(latitude_row + 2), "      the altitude is");
}

TEST(Screen, TheRunEndsOnABlankScreenInLightGreyWithTheCursorTopLeft) {
    ScreenSession session(std::string(typical_answers) + "2\n", ScreenSession::Input::typed, 80, 25,
                          0x17);  // light grey on blue
    varnosk::state::DialogueState state;
    EXPECT_EQ(varnosk::app::run_dialogue(state), 0);
    const auto& screen = session.screen();
    EXPECT_EQ(screen.cursor(), (ScreenPosition{0, 0}));
    EXPECT_EQ(screen.screen_text(), "");
    EXPECT_EQ(screen.attribute_at(0, 0), 0x17);
    EXPECT_EQ(screen.attribute_at(79, 24), 0x17);
}

}  // namespace

// Which escape sequences terminal mode sends, from the environment's conventions.
#include "app/device_choice.hpp"

#include <gtest/gtest.h>

namespace {

using varnosk::console::Escapes;

// A null pointer stands for an unset variable and "" for one set to nothing. The rows keep the two
// apart: an empty TERM gives all escapes and an unset one none, while an empty NO_COLOR counts as
// not given.
struct EnvironmentCase {
    const char* no_color;
    const char* term;
    Escapes escapes;
};

TEST(DeviceChoice, EscapesFromNoColorAndTerm) {
    const EnvironmentCase cases[] = {
        {nullptr,          "xterm",        Escapes::all},
        {     "", "xterm-256color",        Escapes::all},
        {    "1",          "xterm", Escapes::clear_only},
        {  "yes",          "linux", Escapes::clear_only},
        {nullptr,           "dumb",       Escapes::none},
        {    "1",           "dumb",       Escapes::none},
        {nullptr,          nullptr,       Escapes::none},
        {    "1",          nullptr,       Escapes::none},
        {nullptr,               "",        Escapes::all},
    };
    for (const EnvironmentCase& c : cases) {
        // Unset variables are spelled out in the message, so that a failing row is not mistaken
        // for one with an empty value.
        EXPECT_EQ(varnosk::app::escapes_for(c.no_color, c.term), c.escapes)
            << "NO_COLOR=" << (c.no_color ? c.no_color : "(unset)")
            << " TERM=" << (c.term ? c.term : "(unset)");
    }
}

}  // namespace

// Where the program's state files are on Windows: the user's local application data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace {

TEST(StateFilePath, LocalApplicationDataOnADriveOrAShare) {
    struct Case {
        const char* local_app_data;  // empty: unset (Windows has no variable set and empty)
        std::optional<std::string> path;
    };
    const std::vector<Case> cases = {
        {"C:\\Users\\u\\AppData\\Local", "C:\\Users\\u\\AppData\\Local\\varnosk\\history"},
        {                    "D:/Local",                     "D:/Local\\varnosk\\history"},
        {                  "\\\\srv\\u",                   "\\\\srv\\u\\varnosk\\history"},
        {                          "C:",                                     std::nullopt}, // relative to a drive's folder
        {                    "relative",                                     std::nullopt},
        {                            "",                                     std::nullopt},
    };
    std::optional<std::string> kept;
    if (const char* const old = std::getenv("LOCALAPPDATA")) {
        kept = old;
    }
    for (const Case& sample : cases) {
        ASSERT_EQ(::_putenv_s("LOCALAPPDATA", sample.local_app_data), 0);
        EXPECT_EQ(varnosk::platform::state_file_path("history"), sample.path)
            << sample.local_app_data;
    }
    ASSERT_EQ(::_putenv_s("LOCALAPPDATA", kept ? kept->c_str() : ""), 0);
}

}  // namespace

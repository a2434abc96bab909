// Where the program's state files are on POSIX: the XDG base directories' state folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace {

// Sets a variable for the test (null: unset) and puts back what it was.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The value is copied before set() runs, since setenv and unsetenv may invalidate the
        // pointer that getenv returned.
        if (const char* const old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedVariable() { set(old_ ? old_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void set(const char* value) const {
        if (value == nullptr) {
            ::unsetenv(name_);
        } else {
            ::setenv(name_, value, 1);
        }
    }
    // Only the pointer is kept, so the name must outlive the object; the test passes string
    // literals.
    const char* name_;
    // Without a value when the variable was unset, which differs from holding "": the destructor
    // unsets in the first case and sets an empty value in the second.
    std::optional<std::string> old_;
};

TEST(StateFilePath, StateHomeWhenAbsoluteElseUnderHome) {
    struct Case {
        const char* state_home;
        const char* home;
        std::optional<std::string> path;
    };
    // A state home that is relative, empty or unset gives way to HOME; when HOME is not absolute
    // either, as with "home/u", no path is expected.
    const std::vector<Case> cases = {
        {      "/s", "/home/u",                   "/s/varnosk/history"},
        {"relative", "/home/u", "/home/u/.local/state/varnosk/history"},
        {        "", "/home/u", "/home/u/.local/state/varnosk/history"},
        {   nullptr, "/home/u", "/home/u/.local/state/varnosk/history"},
        {   nullptr,  "home/u",                           std::nullopt},
        {   nullptr,        "",                           std::nullopt},
        {   nullptr,   nullptr,                           std::nullopt},
    };
    for (const Case& sample : cases) {
        // Both objects live to the end of the pass, so the call sees this case's pair and the next
        // case starts from the restored environment.
        const ScopedVariable state_home("XDG_STATE_HOME", sample.state_home);
        const ScopedVariable home("HOME", sample.home);
        EXPECT_EQ(varnosk::platform::state_file_path("history"), sample.path)
            << (sample.state_home ? sample.state_home : "(unset)") << " "
            << (sample.home ? sample.home : "(unset)");
    }
}

}  // namespace

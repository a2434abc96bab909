// The names under which the dialogue asks its questions: the line editor files each answer
// under the name in force when its line is read, and the history file keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogue.hpp"
#include "console/console.hpp"
#include "support/capture.hpp"

namespace {

using varnosk::console::CaptureDevice;

// The prompt that a line answers as a reader of the screen sees it: the last line said with a
// letter in it (dash lines and numbers are not prompts), without its outer blanks.
std::string last_prompt(std::string_view said) {
    std::string prompt;
    std::size_t begin = 0;
    while (begin < said.size()) {
        std::size_t end = said.find('\n', begin);
        end = end == std::string_view::npos ? said.size() : end;
        const std::string_view line = said.substr(begin, end - begin);
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; })) {
            const std::size_t first = line.find_first_not_of(" \r");
            const std::size_t last = line.find_last_not_of(" \r");
            prompt = std::string(line.substr(first, last - first + 1));
        }
        begin = end + 1;
    }
    return prompt;
}

// Standard input one line per read, as a terminal hands out lines; keeps the question named
// and the prompt on the screen at every read.
class NamedLines : public varnosk::console::InputSource {
  public:
    NamedLines(std::vector<std::string> lines, const CaptureDevice& device)
        : lines_(std::move(lines)), shown_(device) {}

    void set_question(std::string_view question) override { question_ = question; }
    std::size_t read_some(char* buffer, std::size_t size) override {
        if (next_ == lines_.size()) {
            return 0;
        }
        named.push_back(question_);
        shown.push_back(last_prompt(shown_.output()));
        const std::string& line = lines_[next_++];
        const std::size_t count = std::min(size, line.size());
        std::memcpy(buffer, line.data(), count);
        return count;
    }

    std::vector<std::string> named;
    std::vector<std::string> shown;

  private:
    std::vector<std::string> lines_;
    const CaptureDevice& shown_;
    std::string question_;
    std::size_t next_ = 0;
};

TEST(QuestionNames, EveryReadOfBothPathsIsFiledUnderItsQuestion) {
    // A planet pass, then a typed one; every number on a line of its own.
    const std::vector<std::string> lines = {
        "22\n", "0\n", "-5\n", "1997\n", "6\n",  "15\n",   "75\n", "1\n",  "5\n",
        "40\n", "1\n", "22\n", "0\n",    "-5\n", "1997\n", "6\n",  "15\n", "75\n",
        "2\n",  "1\n", "10\n", "56\n",   "4\n",  "59\n",   "1\n",  "40\n", "2\n",
    };
    const std::string local_time = "enter local time in hours,mins";
    const std::string mode = "do you want (1)= ra/dec for a planet or (2)=altaz for known ra/dec";
    const std::string ra = "input r.a. in hours mins secs";
    const std::string dec = "input decl.in deg min sec";
    const std::vector<std::string> time_scales = {
        local_time,    local_time,  "enter time zone in hours", "enter year",
        "enter month", "enter day", "enter longitude",          mode};
    std::vector<std::string> expected = time_scales;
    expected.insert(expected.end(), {"choose a planet", "input latitude", "do again? 1=y 2=n"});
    expected.insert(expected.end(), time_scales.begin(), time_scales.end());
    expected.insert(expected.end(),
                    {ra, ra, ra, dec, dec, dec, "input latitude", "do again? 1=y 2=n"});

    CaptureDevice device;
    NamedLines input(lines, device);
    varnosk::console::Console console(device, input);
    const varnosk::console::ActiveConsole active(console);
    varnosk::state::DialogueState state;
    EXPECT_EQ(varnosk::app::run_dialogue(state), 0);
    EXPECT_EQ(input.named, expected);

    // Each name is the prompt on the screen, except the planet menu's: its name is its first
    // line, not its last.
    ASSERT_EQ(input.shown.size(), input.named.size());
    for (std::size_t i = 0; i < input.named.size(); ++i) {
        const std::string& shown = input.shown[i];
        EXPECT_EQ(input.named[i], shown == "(5)= saturn" ? "choose a planet" : shown)
            << "read " << i;
    }
}

}  // namespace

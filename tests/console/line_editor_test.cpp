// The question that a line typed at the terminal belongs to.
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/capture.hpp"

namespace {

using varnosk::console::CaptureDevice;
using varnosk::console::PromptRecorder;

TEST(PromptRecorder, TheQuestionIsTheLastLineSaidWithWordsInIt) {
    struct Case {
        std::vector<std::string> said;
        std::string question;
    };
    const std::vector<Case> cases = {
        {                                                                                 {},""                                                                                             },
        {                                                                 {"enter year\r\n"},               "enter year"},
        {                                                       {"     enter longitude\r\n"},          "enter longitude"},
 // Results and dash lines after a question are not questions.
        {{"     input r.a. in hours mins secs\r\n", "     " + std::string(31, '-') + "\r\n"},
         "input r.a. in hours mins secs"                                                                                },
        {                                 {"enter time zone in hours\r\n", "3\r\n", "0\r\n"}, "enter time zone in hours"},
 // A menu: its last line, the same on every pass.
        {      {"     choose a planet\r\n", "     (1)= mercury\r\n", "     (5)= saturn\r\n"},
         "(5)= saturn"                                                                                                  },
 // A line said in parts, and one not yet ended.
        {                                                {"      do again?", " 1=y 2=n\r\n"},        "do again? 1=y 2=n"},
        {                                                     {"enter year\r\n", "enter mo"},                 "enter mo"},
    };
    for (const Case& sample : cases) {
        CaptureDevice shown;
        PromptRecorder recorder(shown);
        std::string all;
        for (const std::string& text : sample.said) {
            recorder.put_text(text, 0x07);
            all += text;
        }
        EXPECT_EQ(recorder.question(), sample.question) << all;
        EXPECT_EQ(shown.output(), all);  // everything passes on unchanged
    }
}

}  // namespace

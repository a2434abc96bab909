// The history file of the answers: where it is, what it keeps, and what it leaves alone.
#include "editing/answer_history.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using varnosk::editing::Answer;
using varnosk::editing::AnswerHistoryFile;
using varnosk::editing::history_location;
using varnosk::editing::HistoryLocation;

// A history file is this line followed by records, each a question, a tab, the answer and a line
// feed.
const std::string header = std::string(AnswerHistoryFile::header) + "\n";

// The permissions of a file or folder that the history made: its owner's alone. On Windows
// they are the ACL inherited from the user's local application data, not a mode.
void expect_mode(const std::string& path, unsigned mode) {
#if VARNOSK_TEST_FILE_MODES
    const auto permissions = std::filesystem::status(path).permissions();
    EXPECT_EQ(static_cast<unsigned>(permissions & std::filesystem::perms::mask), mode) << path;
#else
    EXPECT_TRUE(std::filesystem::exists(path)) << path << " " << mode;
#endif
}

// Gives each test a new folder of its own under the system's temporary directory and removes it
// afterwards, so no test meets another's files.
class HistoryFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            const std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                                    ("varnosk-history-" + std::to_string(seed()));
            // create_directory returns false for a folder that already exists, so a name in use is
            // passed over and another tried, rather than shared and later deleted by TearDown.
            if (std::filesystem::create_directory(candidate)) {
                folder_ = candidate;
            }
        }
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        // The overload with an error code keeps a failed removal from throwing and so failing the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    [[nodiscard]] std::string path(const std::string& name) const {
        return (folder_ / name).string();
    }
    // These locations do not ask for missing folders to be made, like a file that the user names.
    [[nodiscard]] HistoryLocation file(const std::string& name = "history") const {
        return {path(name), false};
    }
    // Binary mode leaves the line ends as stored, so the tests compare exact bytes.
    static std::string text_of(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const std::string& path, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before the next one opens it.
        std::ofstream(path, std::ios::binary) << text;
    }
    [[nodiscard]] std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                                      std::filesystem::directory_iterator()));
    }

    std::filesystem::path folder_;
};

TEST(HistoryLocation, NamedFileOrTheSystemsStandardPlace) {
    // The name is a pointer so that null, not set, differs from an empty string: the first falls
    // back to the standard place, the second turns the history off.
    struct Case {
        const char* named;
        std::optional<std::string> standard;
        std::optional<std::string> path;
        bool make_folders;
    };
    const std::vector<Case> cases = {
        {"/tmp/h", "/s/varnosk/history",             "/tmp/h", false},
        {"/tmp/h",         std::nullopt,             "/tmp/h", false},
        {      "", "/s/varnosk/history",         std::nullopt, false}, // set and empty: off
        {  "none", "/s/varnosk/history",         std::nullopt, false},
        {"./none", "/s/varnosk/history",             "./none", false},
        { nullptr, "/s/varnosk/history", "/s/varnosk/history",  true},
        { nullptr,         std::nullopt,         std::nullopt, false},
    };
    for (const Case& sample : cases) {
        const std::optional<HistoryLocation> found =
            history_location(sample.named, sample.standard);
        // A mismatch has to stop the test here, because the checks below dereference sample.path,
        // which holds nothing in the "off" cases.
        ASSERT_EQ(found.has_value(), sample.path.has_value()) << sample.path.value_or("off");
        if (found) {
            EXPECT_EQ(found->path, *sample.path);
            EXPECT_EQ(found->make_folders, sample.make_folders);
        }
    }
}

TEST_F(HistoryFolder, AnswersComeBackInTheirOrderFromAPrivateFile) {
    // Neither "state" nor "varnosk" exists yet; the true lets the history make both.
    const HistoryLocation location{path("state/varnosk/history"), true};
    {
        AnswerHistoryFile history(location);
        ASSERT_TRUE(history.usable());
        EXPECT_TRUE(history.answers().empty());
        history.append("enter day", "15");
        history.append("enter year", "1997");
        history.append("enter day", "16 \t x");  // a tab in an answer is its own
    }
    EXPECT_EQ(text_of(location.path),
              header + "enter day\t15\nenter year\t1997\nenter day\t16 \t x\n");
    expect_mode(location.path, 0600);
    expect_mode(path("state/varnosk"), 0700);

    // A second object knows only what the file holds. It splits a record at the first tab, so
    // "enter day\t16 \t x" gives back the answer "16 \t x".
    const AnswerHistoryFile again(location);
    EXPECT_EQ(again.answers(),
              (std::vector<Answer>{
                  { "enter day",      "15"},
                  {"enter year",    "1997"},
                  { "enter day", "16 \t x"}
    }));
}

TEST_F(HistoryFolder, ANamedFileInAMissingFolderIsNotMade) {
    const AnswerHistoryFile history(file("missing/history"));
    EXPECT_FALSE(history.usable());
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

TEST_F(HistoryFolder, AFileNotOfThisFormatIsLeftExactlyAsItIs) {
    const std::vector<std::string> foreign = {
        "export PATH=/bin\n",
        header + "enter day 15\n",           // a record without its question
        header + "\tenter day\n",            // an empty question
        "varnosk answer history 2\nq\ta\n",  // another version
        "varnosk answer",                    // a header cut short
    };
    for (const std::string& text : foreign) {
        write(path("history"), text);
        {
            AnswerHistoryFile history(file());
            EXPECT_FALSE(history.usable()) << text;
            EXPECT_TRUE(history.answers().empty());
            // An unusable history ignores the answer; the comparison after the block would show
            // even one added byte.
            history.append("enter day", "15");
        }
        EXPECT_EQ(text_of(path("history")), text);
    }
    std::filesystem::create_directory(path("folder"));
    EXPECT_FALSE(AnswerHistoryFile(file("folder")).usable());
}

TEST_F(HistoryFolder, ARecordCutShortAtTheEndIsDroppedAndTheRestKept) {
    // The tail reads like a complete record with the answer "1"; only the missing line feed tells
    // that it was cut short.
    write(path("history"), header + "enter day\t15\nenter day\t1");
    {
        AnswerHistoryFile history(file());
        ASSERT_TRUE(history.usable());
        EXPECT_EQ(history.answers(), (std::vector<Answer>{
                                         {"enter day", "15"}
        }));
        history.append("enter year", "1997");
    }
    // The tail has to go from the file as well. Left there, it would run into the next record as
    // "enter day\t1enter year\t1997".
    EXPECT_EQ(text_of(path("history")), header + "enter day\t15\nenter year\t1997\n");
}

// An earlier release filed the planet menu's answers under the menu's last line.
TEST_F(HistoryFolder, RecordsUnderAFormerNameAreReadUnderTheQuestionsNameAndKeptAsWritten) {
    const std::string written =
        header + "(5)= saturn\t4\nenter day\t15\nchoose a planet\t3\n(5)= saturn\t2\n";
    write(path("history"), written);
    {
        HistoryLocation location = file();
        // Each pair holds the former name first and the present one second.
        location.former_keys = {
            {"(5)= saturn", "choose a planet"}
        };
        AnswerHistoryFile history(location);
        ASSERT_TRUE(history.usable());
        EXPECT_EQ(history.answers(), (std::vector<Answer>{
                                         {"choose a planet",  "4"},
                                         {      "enter day", "15"},
                                         {"choose a planet",  "3"},
                                         {"choose a planet",  "2"},
        }));
        history.append("choose a planet", "5");
    }
    // The renaming happens only in the list of answers: old records stay byte for byte, and the
    // new one carries the present name.
    EXPECT_EQ(text_of(path("history")), written + "choose a planet\t5\n");
}

TEST_F(HistoryFolder, AQuestionWithTooManyRecordsIsTrimmedToItsNewest) {
    std::string text = header + "other\tkept\n";
    const std::size_t many = AnswerHistoryFile::records_before_trimming;
    for (std::size_t i = 0; i < many; ++i) {
        text += "enter day\t" + std::to_string(i) + "\n";
    }
    write(path("history"), text);
    // Opened before the trim: it still holds the old file when the other one rewrites it.
    AnswerHistoryFile earlier(file());
    {
        // One record more takes the question past its limit, so the opening on the next line trims
        // the file.
        std::ofstream(path("history"), std::ios::app | std::ios::binary) << "enter day\tone more\n";
        const AnswerHistoryFile trimming(file());
        ASSERT_TRUE(trimming.usable());
        const std::vector<Answer>& answers = trimming.answers();
        // The extra one is the "other" record: the limit counts for each question by itself, so a
        // lone record survives although it is the oldest.
        ASSERT_EQ(answers.size(), AnswerHistoryFile::answers_per_question + 1);
        EXPECT_EQ(answers.front(), (Answer{"other", "kept"}));
        // The numbered answers show which ones stay. With 10 of them and 4 kept, for example, "one
        // more" makes 11; 7, 8, 9 and "one more" stay, and 10 + 1 - 4 is 7.
        EXPECT_EQ(answers[1].text,
                  std::to_string(many + 1 - AnswerHistoryFile::answers_per_question));
        EXPECT_EQ(answers.back().text, "one more");
    }
    // The earlier run's answer lands in the rewritten file, not in the replaced one.
    earlier.append("enter day", "from the earlier run");
    const AnswerHistoryFile reread(file());
    // The size is the same as before the append: the new answer pushes the oldest "enter day" one
    // out of the list.
    ASSERT_EQ(reread.answers().size(), AnswerHistoryFile::answers_per_question + 1);
    EXPECT_EQ(reread.answers().back().text, "from the earlier run");
    EXPECT_EQ(reread.answers().front(), (Answer{"other", "kept"}));
    // The rewritten file must be private too, whatever mode the plain stream gave the one it
    // replaced.
    expect_mode(path("history"), 0600);
    EXPECT_EQ(entries(), 1u) << "a temporary file was left behind";
}

}  // namespace

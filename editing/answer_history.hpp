// The answers of earlier runs, one file shared by every run of the same user.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnosk::editing {

/// One line typed at one question.
struct Answer {
    std::string question;  ///< the name that the dialogue gave the question
    std::string text;      ///< the line as typed, without its line end

    friend bool operator==(const Answer&, const Answer&) = default;
};

/// A key under which an earlier release filed a question's answers, and the question's key now.
struct FormerKey {
    std::string former;
    std::string current;
};

/// Where the history file is, or nothing when keeping history is off.
struct HistoryLocation {
    std::string path;
    /// The standard place: its missing folders are made (mode 0700); a file named by the
    /// user must be in a folder that exists.
    bool make_folders = false;
    /// Records under a former key are read under its key now; the dialogue, which names its
    /// questions, gives them.
    std::vector<FormerKey> former_keys = {};
};

/// VARNOSK_HISTORY when set (set and empty, or "none": off), else the system's standard place, when
/// it has one (platform::state_file_path). The arguments are the variable's value, null when unset,
/// and that place.
std::optional<HistoryLocation> history_location(const char* named,
                                                const std::optional<std::string>& standard_path);
/// The one for this run, from the environment.
std::optional<HistoryLocation> history_location_from_environment();

/// The history file: a header line, then one record "question TAB answer" per line, oldest
/// first. A record filed by an earlier release under a question's former name is read under
/// its name now.
///
/// Each answer is added by one write in append mode under an exclusive advisory lock, so a run
/// killed at any point loses at most the line it was writing and two runs at once both keep
/// theirs. When a question has gathered well over its share of records the file is rewritten
/// with the newest ones only, into a new file renamed over the old one, under the same lock; a
/// run that still holds the old file finds the new one by its inode before it appends.
///
/// A file that cannot be opened, read or locked, that is not a regular file, or that holds a
/// line this format does not make, is left exactly as it is: the object then keeps nothing.
class AnswerHistoryFile {
  public:
    static constexpr std::size_t answers_per_question = 1000;
    /// A question with more records than this in the file has it rewritten.
    static constexpr std::size_t records_before_trimming = answers_per_question * 5 / 4;
    /// A larger file is not one this program wrote.
    static constexpr long long largest_file_bytes = 16LL << 20;
    static constexpr std::string_view header = "varnosk answer history 1";

    /// Opens the file (creating it, mode 0600) and reads its answers.
    explicit AnswerHistoryFile(const HistoryLocation& location);
    ~AnswerHistoryFile();
    AnswerHistoryFile(const AnswerHistoryFile&) = delete;
    AnswerHistoryFile& operator=(const AnswerHistoryFile&) = delete;

    [[nodiscard]] bool usable() const { return descriptor_ >= 0; }
    /// The answers found at opening, oldest first, at most answers_per_question per question.
    [[nodiscard]] const std::vector<Answer>& answers() const { return answers_; }

    /// Adds one answer at the end of the file; a failure stops keeping, silently.
    void append(std::string_view question, std::string_view text);

  private:
    bool open_locked(bool create);
    bool read_and_trim();
    void stop_keeping();

    std::string path_;
    std::vector<FormerKey> former_keys_;
    int descriptor_ = -1;
    std::vector<Answer> answers_;
};

}  // namespace varnosk::editing

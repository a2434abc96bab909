// The history file of the answers.
#include "editing/answer_history.hpp"

#include <cstdlib>
#include <map>

#include "platform/platform.hpp"

namespace varnosk::editing {

namespace {

// A record filed under a former key is read under today's, so that no answer is lost; the file
// keeps it as it is until a rewrite, which writes today's.
std::string current_question(std::string_view question, const std::vector<FormerKey>& changes) {
    for (const FormerKey& change : changes) {
        if (question == change.former) {
            return change.current;
        }
    }
    return std::string(question);
}

// The records of a file's text; nothing when a line is not one of this format's.
std::optional<std::vector<Answer>> parse(std::string_view text,
                                         const std::vector<FormerKey>& changes) {
    std::vector<Answer> answers;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != AnswerHistoryFile::header) {
                return std::nullopt;
            }
            first = false;
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == 0 || tab == std::string_view::npos) {
            return std::nullopt;
        }
        answers.push_back(
            {current_question(line.substr(0, tab), changes), std::string(line.substr(tab + 1))});
    }
    return answers;
}

std::string record_of(std::string_view question, std::string_view text) {
    std::string record;
    record.reserve(question.size() + text.size() + 2);
    record += question;
    record += '\t';
    record += text;
    record += '\n';
    return record;
}

}  // namespace

std::optional<HistoryLocation> history_location(const char* named,
                                                const std::optional<std::string>& standard_path) {
    if (named != nullptr) {
        // "none" is there for Windows, whose cmd and PowerShell cannot set a variable empty.
        if (*named == '\0' || std::string_view(named) == "none") {
            return std::nullopt;
        }
        return HistoryLocation{named, false};
    }
    if (standard_path) {
        return HistoryLocation{*standard_path, true};
    }
    return std::nullopt;
}

std::optional<HistoryLocation> history_location_from_environment() {
    return history_location(std::getenv("VARNOSK_HISTORY"), platform::state_file_path("history"));
}

AnswerHistoryFile::AnswerHistoryFile(const HistoryLocation& location)
    : path_(location.path), former_keys_(location.former_keys) {
    if (location.make_folders) {
        platform::make_parent_folders(path_);
    }
    if (!open_locked(true)) {
        return;
    }
    if (!read_and_trim()) {
        stop_keeping();
        return;
    }
    platform::unlock_file(descriptor_);
}

AnswerHistoryFile::~AnswerHistoryFile() {
    stop_keeping();
}

void AnswerHistoryFile::stop_keeping() {
    if (descriptor_ >= 0) {
        platform::close_file(descriptor_);
        descriptor_ = -1;
    }
}

// Opens the file that the path names now and locks it, retrying when a rewrite by another run
// replaced it between the opening and the lock.
bool AnswerHistoryFile::open_locked(bool create) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int descriptor = platform::open_shared_file(path_, create);
        if (descriptor < 0) {
            return false;
        }
        if (!platform::lock_file(descriptor)) {
            platform::close_file(descriptor);
            return false;
        }
        if (platform::is_file_at(descriptor, path_)) {
            descriptor_ = descriptor;
            return true;
        }
        platform::close_file(descriptor);
    }
    return false;
}

// Under the lock: reads the records, writes the header into a new empty file, and rewrites a
// file in which a question has too many records.
bool AnswerHistoryFile::read_and_trim() {
    const long long size = platform::file_size(descriptor_);
    if (size < 0 || size > largest_file_bytes) {
        return false;
    }
    if (size == 0) {
        return platform::write_all(descriptor_, std::string(header) + '\n') == 0;
    }
    std::string text;
    if (!platform::read_file_start(descriptor_, static_cast<std::size_t>(size), text)) {
        return false;
    }
    // A record that a run was writing when it was stopped lacks its line end: drop it, so that
    // the next record starts a line of its own. The header must be whole.
    const std::size_t whole = text.rfind('\n') + 1;
    if (whole <= header.size()) {
        return false;
    }
    std::optional<std::vector<Answer>> found =
        parse(std::string_view(text).substr(0, whole), former_keys_);
    if (!found) {
        return false;
    }
    if (whole != text.size() &&
        !platform::truncate_file(descriptor_, static_cast<long long>(whole))) {
        return false;
    }

    // Keep the newest records of each question, in the file's order.
    std::map<std::string, std::size_t, std::less<>> count;
    std::vector<bool> kept(found->size());
    bool trim = false;
    for (std::size_t i = found->size(); i-- > 0;) {
        const std::size_t seen = ++count[(*found)[i].question];
        kept[i] = seen <= answers_per_question;
        trim = trim || seen > records_before_trimming;
    }
    for (std::size_t i = 0; i < found->size(); ++i) {
        if (kept[i]) {
            answers_.push_back(std::move((*found)[i]));
        }
    }
    if (!trim) {
        return true;
    }

    std::string rewritten = std::string(header) + '\n';
    for (const Answer& answer : answers_) {
        rewritten += record_of(answer.question, answer.text);
    }
    if (!platform::replace_file(path_, rewritten)) {
        return true;  // the file stays long; nothing is lost
    }
    // Lock the new file before the old one's lock goes, so that no run appends in between.
    const int old = descriptor_;
    descriptor_ = -1;
    const bool reopened = open_locked(false);
    platform::close_file(old);
    return reopened;
}

void AnswerHistoryFile::append(std::string_view question, std::string_view text) {
    if (descriptor_ < 0 || question.empty() || question.find_first_of("\t\n") != question.npos ||
        text.find('\n') != text.npos) {
        return;
    }
    if (!platform::lock_file(descriptor_)) {
        stop_keeping();
        return;
    }
    if (!platform::is_file_at(descriptor_, path_)) {
        // Another run rewrote the file: append to the new one, if it is still one of ours.
        stop_keeping();
        std::string start;
        if (!open_locked(false) ||
            !platform::read_file_start(descriptor_, header.size() + 1, start) ||
            start != std::string(header) + '\n') {
            stop_keeping();
            return;
        }
    }
    const long long size = platform::file_size(descriptor_);
    if (size < 0) {
        stop_keeping();
        return;
    }
    if (platform::write_all(descriptor_, record_of(question, text)) != 0) {
        // A full disk took part of the record: take it back, so the file stays whole.
        static_cast<void>(platform::truncate_file(descriptor_, size));
        stop_keeping();
        return;
    }
    platform::unlock_file(descriptor_);
}

}  // namespace varnosk::editing

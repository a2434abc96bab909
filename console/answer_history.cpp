// The history file of the answers.
#include "console/answer_history.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

namespace varnosk::console {

namespace {

// Retries a call that a signal interrupted.
template <typename Call>
auto retrying(Call call) {
    while (true) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

bool lock(int descriptor) {
    return retrying([&] { return ::flock(descriptor, LOCK_EX); }) == 0;
}

void unlock(int descriptor) {
    ::flock(descriptor, LOCK_UN);
}

// Whether the descriptor is still the file that the path names (a rewrite replaces it).
bool is_current(int descriptor, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool write_whole(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            retrying([&] { return ::write(descriptor, bytes.data(), bytes.size()); });
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool read_whole(int descriptor, std::size_t size, std::string& out) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t part = retrying([&] {
            return ::pread(descriptor, out.data() + got, size - got, static_cast<off_t>(got));
        });
        if (part <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(part);
    }
    return true;
}

// Makes the folders above the file that are missing, each readable by its owner alone.
void make_parent_folders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

// The records of a file's text; nothing when a line is not one of this format's.
std::optional<std::vector<Answer>> parse(std::string_view text) {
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
        answers.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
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

std::optional<HistoryLocation> history_location(const char* named, const char* state_home,
                                                const char* home) {
    if (named != nullptr) {
        if (*named == '\0') {
            return std::nullopt;
        }
        return HistoryLocation{named, false};
    }
    if (state_home != nullptr && state_home[0] == '/') {
        return HistoryLocation{std::string(state_home) + "/varnosk/history", true};
    }
    if (home != nullptr && home[0] == '/') {
        return HistoryLocation{std::string(home) + "/.local/state/varnosk/history", true};
    }
    return std::nullopt;
}

std::optional<HistoryLocation> history_location_from_environment() {
    return history_location(std::getenv("VARNOSK_HISTORY"), std::getenv("XDG_STATE_HOME"),
                            std::getenv("HOME"));
}

AnswerHistoryFile::AnswerHistoryFile(const HistoryLocation& location) : path_(location.path) {
    if (location.make_folders) {
        make_parent_folders(path_);
    }
    if (!open_locked(true)) {
        return;
    }
    if (!read_and_trim()) {
        stop_keeping();
        return;
    }
    unlock(descriptor_);
}

AnswerHistoryFile::~AnswerHistoryFile() {
    stop_keeping();
}

void AnswerHistoryFile::stop_keeping() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

// Opens the file that the path names now and locks it, retrying when a rewrite by another run
// replaced it between the opening and the lock.
bool AnswerHistoryFile::open_locked(bool create) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int flags =
            O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
        const int descriptor =
            retrying([&] { return ::open(path_.c_str(), flags, S_IRUSR | S_IWUSR); });
        if (descriptor < 0) {
            return false;
        }
        struct stat status {};
        if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || !lock(descriptor)) {
            ::close(descriptor);
            return false;
        }
        if (is_current(descriptor, path_)) {
            descriptor_ = descriptor;
            return true;
        }
        ::close(descriptor);
    }
    return false;
}

// Under the lock: reads the records, writes the header into a new empty file, and rewrites a
// file in which a question has too many records.
bool AnswerHistoryFile::read_and_trim() {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0 || status.st_size > largest_file_bytes) {
        return false;
    }
    if (status.st_size == 0) {
        return write_whole(descriptor_, std::string(header) + '\n');
    }
    std::string text;
    if (!read_whole(descriptor_, static_cast<std::size_t>(status.st_size), text)) {
        return false;
    }
    // A record that a run was writing when it was stopped lacks its line end: drop it, so that
    // the next record starts a line of its own. The header must be whole.
    const std::size_t whole = text.rfind('\n') + 1;
    if (whole <= header.size()) {
        return false;
    }
    std::optional<std::vector<Answer>> found = parse(std::string_view(text).substr(0, whole));
    if (!found) {
        return false;
    }
    if (whole != text.size() && ::ftruncate(descriptor_, static_cast<off_t>(whole)) != 0) {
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
    std::string temporary = path_ + ".XXXXXX";
    const int fresh = ::mkstemp(temporary.data());  // mode 0600
    if (fresh < 0) {
        return true;  // the file stays long; nothing is lost
    }
    const bool written = write_whole(fresh, rewritten) && ::fsync(fresh) == 0;
    ::close(fresh);
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return true;
    }
    // Lock the new file before the old one's lock goes, so that no run appends in between.
    const int old = descriptor_;
    descriptor_ = -1;
    const bool reopened = open_locked(false);
    ::close(old);
    return reopened;
}

void AnswerHistoryFile::append(std::string_view question, std::string_view text) {
    if (descriptor_ < 0 || question.empty() || question.find_first_of("\t\n") != question.npos ||
        text.find('\n') != text.npos) {
        return;
    }
    if (!lock(descriptor_)) {
        stop_keeping();
        return;
    }
    if (!is_current(descriptor_, path_)) {
        // Another run rewrote the file: append to the new one, if it is still one of ours.
        stop_keeping();
        std::string start;
        if (!open_locked(false) || !read_whole(descriptor_, header.size() + 1, start) ||
            start != std::string(header) + '\n') {
            stop_keeping();
            return;
        }
    }
    struct stat status {};
    const std::string record = record_of(question, text);
    if (::fstat(descriptor_, &status) != 0) {
        stop_keeping();
        return;
    }
    const ssize_t written =
        retrying([&] { return ::write(descriptor_, record.data(), record.size()); });
    if (written != static_cast<ssize_t>(record.size())) {
        // A full disk took part of the record: take it back, so the file stays whole.
        if (written > 0) {
            [[maybe_unused]] const int ignored = ::ftruncate(descriptor_, status.st_size);
        }
        stop_keeping();
        return;
    }
    unlock(descriptor_);
}

}  // namespace varnosk::console

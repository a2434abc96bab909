// Driving a dialogue on the pseudo-terminal.
#include "dialogue_driver.hpp"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace varnosk::end_to_end {

namespace {

using Clock = std::chrono::steady_clock;

// Time left, never negative, so it can be passed on as a timeout. The cast drops fractions: 0.9 ms
// left counts as 0, which callers take as the deadline having passed.
Milliseconds left_until(Clock::time_point deadline) {
    return std::max(Milliseconds(0),
                    std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()));
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnosk-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer. path_
    // is set only on success and otherwise stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing a filesystem error out of the
    // destructor. An empty path_ removes nothing.
    std::filesystem::remove_all(path_, ignored);
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> pass_lines(const VirtualTerminal& screen, int pass) {
    std::vector<std::string> lines;
    const std::optional<int> begin = screen.find_line(first_prompt, pass);
    const std::optional<int> end = screen.find_line(again_prompt, pass);
    if (begin && end) {
        // Both question lines are included. If the end lies above the beginning, the loop does not
        // run and the result is empty.
        for (int index = *begin; index <= *end; ++index) {
            lines.push_back(screen.line_text(index));
        }
    }
    return lines;
}

std::vector<Reply> standard_replies(std::string mode_answer) {
    // The order of entries does not matter, as answer_until goes by where prompts appear. The dash
    // lines need their spaces and \r: without them the 27 hyphens would also match inside the 31,
    // and the wrong answer would be typed.
    return {
        {                            first_prompt,                 "22 0"},
        {                             zone_prompt,                   "-5"},
        {                             year_prompt,                 "1997"},
        {                            month_prompt,                    "6"},
        {                              day_prompt,                   "15"},
        {                        longitude_prompt,                   "75"},
        {                             mode_prompt, std::move(mode_answer)},
        {                           planet_prompt,                    "5"},
 // The reads of the typed position follow the dash lines (31 and 27 hyphens).
        {"     -------------------------------\r",              "1 10 56"},
        {    "     ---------------------------\r",               "4 59 1"},
        {                         latitude_prompt,                   "40"},
    };
}

// The terminal and the screen get the same size, so that lines wrap on the screen where the
// program expects them to.
TerminalSession::TerminalSession(const Environment& environment,
                                 const std::optional<std::string>& input_file)
    : process_(program_path(), rows, columns, environment, input_file), screen_(rows, columns) {}

bool TerminalSession::pump(Milliseconds timeout) {
    std::string arrived;
    const bool open = process_.read_some(timeout, arrived);
    // Kept even when read_some reports the end, since bytes may arrive with that last call.
    received_ += arrived;
    screen_.feed(arrived);
    return open;
}

// scanned_ and seen_ outlive the call, so occurrences count from the start of the session and a
// later call resumes after the last prompt met. stop_prompt must be again_prompt or the prompt of
// one of the replies, or it is not recognised.
bool TerminalSession::answer_until(const std::vector<Reply>& replies,
                                   std::deque<std::string>& again_answers,
                                   std::string_view stop_prompt, int occurrence,
                                   Milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    std::vector<Reply> all = replies;
    all.push_back({again_prompt, {}});
    std::size_t longest = 0;
    for (const Reply& reply : all) {
        longest = std::max(longest, reply.prompt.size());
    }
    while (true) {
        // Every prompt that has arrived, earliest first; the program waits after the last.
        while (true) {
            std::size_t at = std::string::npos;
            const Reply* met = nullptr;
            for (const Reply& reply : all) {
                const std::size_t found = received_.find(reply.prompt, scanned_);
                // npos is the largest value, so a prompt that is not found never wins. On a tie
                // the earlier entry stays.
                if (found < at) {
                    at = found;
                    met = &reply;
                }
            }
            if (met == nullptr) {
                break;
            }
            scanned_ = at + met->prompt.size();
            const int count = ++seen_[std::string(met->prompt)];
            // The stop prompt is already behind scanned_, so a later call will not answer it; the
            // caller has to type that answer.
            if (met->prompt == stop_prompt && count == occurrence) {
                return true;
            }
            if (met->prompt == again_prompt) {
                if (again_answers.empty()) {
                    return false;  // the dialogue went on further than the test meant
                }
                process_.type(again_answers.front() + "\n");
                again_answers.pop_front();
            } else {
                process_.type(met->answer + "\n");
            }
        }
        // A prompt may have arrived in part; keep its beginning for the next look.
        if (received_.size() > scanned_ + longest) {
            scanned_ = received_.size() - longest;
        }
        const Milliseconds left = left_until(deadline);
        // Waits in slices of at most 100 ms, so the deadline is checked again between reads.
        if (left.count() == 0 || !pump(std::min(left, Milliseconds(100)))) {
            return false;
        }
    }
}

std::optional<Ending> TerminalSession::finish(Milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    // Keeps draining the terminal so that the program cannot block on a full buffer before it
    // exits. The wait below gets what is left of the same deadline, possibly zero.
    while (left_until(deadline).count() > 0 &&
           pump(std::min(left_until(deadline), Milliseconds(100)))) {
    }
    return process_.wait(left_until(deadline));
}

}  // namespace varnosk::end_to_end

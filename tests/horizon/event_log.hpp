// A console that logs, in order, each text a stage says with its colour and each line it reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"

namespace varnosk::horizon::testing {

/// Standard input handed out one line per read, each read logged as "read", so the log shows
/// what was said before each answer was taken. Text is logged as "<colour>|<text>" and standard
/// error as "error|<text>".
class EventLog : public console::Device, public console::InputSource {
  public:
    explicit EventLog(std::vector<std::string> lines)
        : lines_(std::move(lines)), console_(*this, *this), active_(console_) {}

    void put_text(std::string_view text, std::uint8_t attribute) override {
        events_.push_back(std::to_string(attribute & 0x0F) + "|" + std::string(text));
    }
    void clear(std::uint8_t /*attribute*/) override { events_.emplace_back("clear"); }
    void standard_output(std::string_view bytes) override {
        events_.push_back("stdout|" + std::string(bytes));
    }
    void standard_error(std::string_view bytes) override {
        events_.push_back("error|" + std::string(bytes));
    }

    std::size_t read_some(char* buffer, std::size_t size) override {
        if (next_line_ == lines_.size()) {
            return 0;
        }
        const std::string line = lines_[next_line_++] + "\n";
        const std::size_t count = std::min(size, line.size());
        std::memcpy(buffer, line.data(), count);
        events_.emplace_back("read");
        return count;
    }

    [[nodiscard]] const std::vector<std::string>& events() const { return events_; }

  private:
    std::vector<std::string> lines_;
    std::size_t next_line_ = 0;
    std::vector<std::string> events_;
    console::Console console_;
    console::ActiveConsole active_;
};

}  // namespace varnosk::horizon::testing

// Standard input in text mode.
#include "console/input_buffer.hpp"

#include <utility>

namespace varnosk::console {

namespace {
constexpr char carriage_return = '\r';
constexpr char end_of_file_mark = 26;
}  // namespace

InputBuffer::InputBuffer(InputSource& source, std::function<void()> before_refill)
    : source_(source), before_refill_(std::move(before_refill)) {}

// Drops carriage returns and refills until a character or the end of input is found.
int InputBuffer::peek_slowly() {
    while (begin_ == end_ || buffer_[begin_] == carriage_return) {
        if (begin_ != end_) {
            ++begin_;
            continue;
        }
        if (!refill()) {
            return end_of_input;
        }
    }
    return static_cast<unsigned char>(buffer_[begin_]);
}

bool InputBuffer::refill() {
    if (ended_) {
        return false;
    }
    if (before_refill_) {
        before_refill_();
    }
    const std::size_t got = source_.read_some(buffer_.data(), buffer_.size());
    begin_ = 0;
    end_ = got;
    for (std::size_t i = 0; i < got; ++i) {
        if (buffer_[i] == end_of_file_mark) {
            end_ = i;
            ended_ = true;
            break;
        }
    }
    if (got == 0) {
        ended_ = true;
    }
    return end_ != 0;
}

}  // namespace varnosk::console

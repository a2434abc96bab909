// The in-process console.
#include "support/capture.hpp"

#include <algorithm>
#include <cstring>

namespace varnosk::console {

// Feeds a console from a string and sorts what it prints into separate texts. Error bytes join the
// interleaved text at once, while standard output bytes wait until finish, which puts them after
// the console text.
std::size_t StringInput::read_some(char* buffer, std::size_t size) {
    const std::size_t count = std::min(size, text_.size() - position_);
    std::memcpy(buffer, text_.data() + position_, count);
    position_ += count;
    return count;
}

void CaptureDevice::put_text(std::string_view text, std::uint8_t /*attribute*/) {
    output_ += text;
    interleaved_ += text;
}

void CaptureDevice::clear(std::uint8_t /*attribute*/) {
    ++clears_;
}

void CaptureDevice::standard_output(std::string_view bytes) {
    pending_stdout_ += bytes;
}

void CaptureDevice::standard_error(std::string_view bytes) {
    errors_ += bytes;
    interleaved_ += bytes;
}

void CaptureDevice::finish() {
    output_ += pending_stdout_;
    interleaved_ += pending_stdout_;
    // Emptied so that a second finish does not append the same bytes again.
    pending_stdout_.clear();
}

CaptureSession::CaptureSession(std::string input)
    : input_(std::move(input)), console_(device_, input_), active_(console_) {}

}  // namespace varnosk::console

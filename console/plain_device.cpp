// Plain mode.
#include "console/plain_device.hpp"

#include "platform/platform.hpp"

namespace varnosk::console {

namespace {
// Console text beyond this goes out at once; only memory is saved by it.
constexpr std::size_t console_text_limit = 1 << 16;
}  // namespace

void StreamOutput::write(std::string_view bytes) {
    if (failed_ || bytes.empty()) {
        return;
    }
    if (const int error = platform::write_all(descriptor_, bytes); error != 0) {
        failed_ = true;
        throw WriteFailure(stream_, error);
    }
}

std::size_t DescriptorInput::read_some(char* buffer, std::size_t size) {
    if (read_error_ != 0) {
        return 0;  // the dialogue goes on as at the end of input
    }
    return platform::read_some(descriptor_, buffer, size, read_error_);
}

PlainDevice::~PlainDevice() {
    try {
        finish();
    } catch (const WriteFailure&) {  // a destructor does not throw; the run is ending
    }
}

void PlainDevice::put_text(std::string_view text, std::uint8_t /*attribute*/) {
    console_text_ += text;
    if (console_text_.size() >= console_text_limit) {
        flush();
    }
}

void PlainDevice::clear(std::uint8_t /*attribute*/) {}

void PlainDevice::standard_output(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t room = stream_buffer_size - stream_buffer_.size();
        const std::string_view part = bytes.substr(0, room);
        stream_buffer_ += part;
        bytes.remove_prefix(part.size());
        if (stream_buffer_.size() == stream_buffer_size) {
            flush();  // what the console showed before the stream's buffer filled comes first
            output_.write(stream_buffer_);
            stream_buffer_.clear();
        }
    }
}

void PlainDevice::standard_error(std::string_view bytes) {
    flush();
    error_.write(bytes);
}

void PlainDevice::flush() {
    output_.write(console_text_);
    console_text_.clear();
}

void PlainDevice::finish() {
    flush();
    output_.write(stream_buffer_);
    stream_buffer_.clear();
}

}  // namespace varnosk::console

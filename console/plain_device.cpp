// Plain mode.
#include "console/plain_device.hpp"

#include <unistd.h>

#include <cerrno>

namespace varnosk::console {

namespace {
// Console text beyond this goes out at once; only memory is saved by it.
constexpr std::size_t console_text_limit = 1 << 16;
}  // namespace

void write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // a closed pipe or a full disk: the dialogue has no one to tell
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::size_t DescriptorInput::read_some(char* buffer, std::size_t size) {
    while (true) {
        const ssize_t got = ::read(descriptor_, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return 0;  // an unreadable input ends like an empty one
        }
    }
}

PlainDevice::~PlainDevice() {
    finish();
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
            write_all(output_descriptor_, stream_buffer_);
            stream_buffer_.clear();
        }
    }
}

void PlainDevice::standard_error(std::string_view bytes) {
    flush();
    write_all(error_descriptor_, bytes);
}

void PlainDevice::flush() {
    write_all(output_descriptor_, console_text_);
    console_text_.clear();
}

void PlainDevice::finish() {
    flush();
    write_all(output_descriptor_, stream_buffer_);
    stream_buffer_.clear();
}

}  // namespace varnosk::console

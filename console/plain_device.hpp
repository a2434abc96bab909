// Plain mode: the console text as plain text on the standard output descriptor.
#pragma once

#include <string>

#include "console/console.hpp"
#include "platform/platform.hpp"

namespace varnosk::console {

/// One output stream on its descriptor. A write that fails throws WriteFailure; the stream
/// then takes nothing more, so the end of the run, which still writes out what is held, does
/// not fail a second time.
class StreamOutput {
  public:
    StreamOutput(int descriptor, Stream stream) : descriptor_(descriptor), stream_(stream) {}
    void write(std::string_view bytes);
    [[nodiscard]] int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
    Stream stream_;
    bool failed_ = false;
};

/// Standard output is a file or a pipe: no escape sequences; set_colour and clear_screen show
/// nothing.
///
/// The console text is held only until the next read of standard input, the next write to
/// standard error or the end of the run, so a prompt is out before its answer is read and
/// "2>&1" shows every message at its place. The standard output stream keeps its bytes in its
/// 512-byte buffer until it is full or the run ends, so the start-up line ends arrive after
/// the dialogue's text.
class PlainDevice : public Device {
  public:
    static constexpr std::size_t stream_buffer_size = 512;

    explicit PlainDevice(int output_descriptor = platform::standard_output,
                         int error_descriptor = platform::standard_error)
        : output_(output_descriptor, Stream::standard_output),
          error_(error_descriptor, Stream::standard_error) {}
    /// Ends the run if finish was not called: nothing held is lost (a write that fails then
    /// is not reported).
    ~PlainDevice() override;
    PlainDevice(const PlainDevice&) = delete;
    PlainDevice& operator=(const PlainDevice&) = delete;

    void put_text(std::string_view text, std::uint8_t attribute) override;
    void clear(std::uint8_t attribute) override;
    void standard_output(std::string_view bytes) override;
    void standard_error(std::string_view bytes) override;
    void flush() override;
    void finish() override;

  private:
    StreamOutput output_;
    StreamOutput error_;
    std::string console_text_;
    std::string stream_buffer_;
};

/// Standard input from a file descriptor.
class DescriptorInput : public InputSource {
  public:
    explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}
    std::size_t read_some(char* buffer, std::size_t size) override;
    [[nodiscard]] int read_error() const override { return read_error_; }

  private:
    int descriptor_;
    int read_error_ = 0;
};

}  // namespace varnosk::console

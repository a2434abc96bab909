// Plain mode: the console text as plain text on the standard output descriptor.
#pragma once

#include <string>

#include "console/console.hpp"

namespace varnosk::console {

/// Standard output is a file or a pipe: no escape sequences; set_colour and clear_screen show
/// nothing. The standard output stream keeps its bytes in its 512-byte buffer until it is full
/// or the run ends, so the start-up line ends arrive after the dialogue's text.
class PlainDevice : public Device {
  public:
    void put_text(std::string_view text, std::uint8_t attribute) override;
    void clear(std::uint8_t attribute) override;
    void standard_output(std::string_view bytes) override;
    void standard_error(std::string_view bytes) override;
    void flush() override;
    void finish() override;

  private:
    std::string console_text_;
    std::string stream_buffer_;
};

/// Standard input from a file descriptor.
class DescriptorInput : public InputSource {
  public:
    explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}
    std::size_t read_some(char* buffer, std::size_t size) override;

  private:
    int descriptor_;
};

/// Writes all bytes to a descriptor, retrying after interruptions; gives up on an error.
void write_all(int descriptor, std::string_view bytes);

}  // namespace varnosk::console

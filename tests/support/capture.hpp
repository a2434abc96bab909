// An in-process console: input from a string, output kept as text, for tests and tools.
#pragma once

#include <string>
#include <string_view>

#include "console/console.hpp"

namespace varnosk::console {

/// Standard input from a string, handed out in blocks like a redirected stream.
class StringInput : public InputSource {
  public:
    explicit StringInput(std::string text) : text_(std::move(text)) {}
    std::size_t read_some(char* buffer, std::size_t size) override;

  private:
    std::string text_;
    std::size_t position_ = 0;
};

/// Keeps what a run prints: the console text as plain text (as plain mode writes it, with the
/// standard output stream's bytes appended at the end of the run), and standard error.
class CaptureDevice : public Device {
  public:
    void put_text(std::string_view text, std::uint8_t attribute) override;
    void clear(std::uint8_t attribute) override;
    void standard_output(std::string_view bytes) override;
    void standard_error(std::string_view bytes) override;
    void finish() override;

    /// Console text so far (and, after finish, the standard output stream's bytes).
    [[nodiscard]] const std::string& output() const { return output_; }
    [[nodiscard]] const std::string& errors() const { return errors_; }
    /// Console text and error text in the order they were written, as "2>&1" shows them.
    [[nodiscard]] const std::string& interleaved() const { return interleaved_; }
    [[nodiscard]] int clear_count() const { return clears_; }

  private:
    std::string output_;
    std::string pending_stdout_;
    std::string errors_;
    std::string interleaved_;
    int clears_ = 0;
};

/// A console over a StringInput and a CaptureDevice, active for this object's lifetime.
class CaptureSession {
  public:
    explicit CaptureSession(std::string input);
    [[nodiscard]] CaptureDevice& device() { return device_; }
    [[nodiscard]] Console& console() { return console_; }
    [[nodiscard]] const std::string& output() const { return device_.output(); }
    [[nodiscard]] const std::string& errors() const { return device_.errors(); }

  private:
    StringInput input_;
    CaptureDevice device_;
    Console console_;
    ActiveConsole active_;
};

}  // namespace varnosk::console

// Standard input as the number reader sees it: a buffer of characters with one look-ahead.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace varnosk::console {

/// Where the characters of standard input come from.
class InputSource {
  public:
    virtual ~InputSource() = default;
    /// Reads at most size bytes into buffer; 0 at the end of input, and after a failed read.
    virtual std::size_t read_some(char* buffer, std::size_t size) = 0;
    /// The errno of a read that failed other than at the end of input, 0 while none has. The
    /// dialogue goes on after such a failure as at the end of input; the exit status tells it.
    [[nodiscard]] virtual int read_error() const { return 0; }
    /// The question whose answer the next reads take, as the dialogue names it; a source that
    /// keeps earlier answers (the line editor) files what it reads under that name.
    virtual void set_question(std::string_view /*question*/) {}
};

/// The 512-byte buffer of standard input, in text mode.
///
/// Carriage returns are dropped; the character 26 ends the input for good, the characters
/// before it still being read. A refill happens only when everything read so far is used up.
class InputBuffer {
  public:
    static constexpr int end_of_input = -1;
    static constexpr std::size_t capacity = 512;

    /// before_refill runs before every read from the source (the console flushes its output).
    InputBuffer(InputSource& source, std::function<void()> before_refill);

    /// The next character, or end_of_input; it stays unread.
    int peek() {
        if (begin_ != end_ && buffer_[begin_] != '\r') {
            return static_cast<unsigned char>(buffer_[begin_]);
        }
        return peek_slowly();
    }
    /// Names the question whose answer is read next (see InputSource::set_question).
    void set_question(std::string_view question) { source_.set_question(question); }
    /// Consumes the character that peek returned.
    void advance() {
        if (peek() != end_of_input) {
            ++begin_;
        }
    }

  private:
    int peek_slowly();
    bool refill();

    InputSource& source_;
    std::function<void()> before_refill_;
    std::array<char, capacity> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

}  // namespace varnosk::console

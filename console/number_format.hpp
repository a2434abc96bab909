// Formatting of the numbers that say and write_stdout print.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnosk::console {

/// The text of one converted number, held without allocation.
class NumberText {
  public:
    /// Room for "%f" of the largest 64-bit real with its sign, at up to max_precision digits.
    static constexpr int max_precision = 20;
    static constexpr std::size_t capacity = 1 + 309 + 1 + max_precision;

    [[nodiscard]] std::string_view view() const { return {chars_.data() + begin_, size_}; }

  private:
    friend NumberText integer_text(std::int16_t value);
    friend NumberText fixed_text(double value, int precision);

    std::array<char, capacity> chars_{};
    std::size_t begin_ = 0;
    std::size_t size_ = 0;
};

/// "%d": the digits, "-" before a negative value.
NumberText integer_text(std::int16_t value);

/// "%f", "%.2f", "%.0f" (precision 6, 2, 0): fixed point, ties to the even digit on the exact
/// binary value.
///
/// At most 18 significant digits are produced, one rounding at the 18th, zeros after it. A
/// value that comes out as zero has no minus sign. Infinities print as "+INF" or "-INF" and
/// not-a-numbers as "+NAN" or "-NAN", by the sign bit, at any precision. A precision outside
/// 0 to NumberText::max_precision is taken as the nearer end of that range.
NumberText fixed_text(double value, int precision);

/// Where the one conversion of a format stands: [begin, end), end past its letter.
///
/// A format without a "%" gives begin == end == its size.
struct ConversionSpan {
    std::size_t begin;
    std::size_t end;
};
ConversionSpan find_conversion(std::string_view format);

/// The precision of the "%f", "%.2f" or "%.0f" conversion of a format: 6, 2 or 0.
int precision_of(std::string_view format);

/// A format with its one conversion replaced by the text of the value.
std::string substitute(std::string_view format, std::string_view conversion_text);

}  // namespace varnosk::console

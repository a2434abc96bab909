// Formatting of the numbers that say and write_stdout print.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnosk::console {

/// "%d": the digits, "-" before a negative value.
std::string format_integer(std::int16_t value);

/// "%f", "%.2f", "%.0f" (precision 6, 2, 0): fixed point, exact ties to the even digit.
///
/// At most 18 significant digits are produced, one rounding at the 18th, zeros after it. A
/// value that comes out as zero has no minus sign. Infinities print as "+INF" or "-INF" and
/// not-a-numbers as "+NAN" or "-NAN", by the sign bit, at any precision.
std::string format_fixed(double value, int precision);

/// A format with its one conversion replaced by the text of the value.
std::string substitute(std::string_view format, std::string_view conversion_text);

}  // namespace varnosk::console

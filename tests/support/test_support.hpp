// Small helpers shared by the test folders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/bit_cast.hpp"

namespace varnosk::test_support {

/// The bits of a 32-bit float, for comparisons that must be exact to the last bit.
[[nodiscard]] constexpr std::uint32_t bits_of(float value) {
    return varnosk::bit_cast<std::uint32_t>(value);
}

/// How often a part stands in a text, without overlaps.
[[nodiscard]] inline int count_of(const std::string& text, std::string_view part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

}  // namespace varnosk::test_support

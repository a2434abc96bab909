// The console's colours: the numbers that set_colour takes, named once for every stage.
#pragma once

#include <array>
#include <cstdint>

namespace varnosk::console {

/// A colour number of set_colour: 0 to 7 the dark forms, 8 to 15 the bright ones, 0x80 blink.
/// The dialogue uses three: green from the start, red for the horizon stages' prompts and
/// results, light grey for the dash lines and from the do-again question on.
namespace colour {
inline constexpr std::int16_t black = 0;
inline constexpr std::int16_t blue = 1;
inline constexpr std::int16_t green = 2;
inline constexpr std::int16_t cyan = 3;
inline constexpr std::int16_t red = 4;
inline constexpr std::int16_t magenta = 5;
inline constexpr std::int16_t brown = 6;
inline constexpr std::int16_t light_grey = 7;
}  // namespace colour

/// The SGR foreground code of each colour number 0 to 7, which terminal mode sends (60 more for
/// a bright one): the numbers are not in SGR's order.
inline constexpr std::array<int, 8> sgr_foreground = {30, 34, 32, 36, 31, 35, 33, 37};

}  // namespace varnosk::console

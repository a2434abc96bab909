// Where to look, in words.
#include <array>
#include <cstdint>

#include "console/number_format.hpp"
#include "numeric/truncate.hpp"
#include "tonight/night.hpp"

namespace varnosk::tonight {

using numeric::Extended;
using numeric::store;

namespace {

// Clockwise from north, entry n centred on n times 22.5 degrees. point_index returns a subscript
// into this order, so point_letters has to keep the same one.
constexpr std::array<std::string_view, 16> point_names = {
    "north", "north-north-east", "north-east", "east-north-east",
    "east",  "east-south-east",  "south-east", "south-south-east",
    "south", "south-south-west", "south-west", "west-south-west",
    "west",  "west-north-west",  "north-west", "north-north-west"};
constexpr std::array<std::string_view, 16> point_letters = {"N",  "NNE", "NE", "ENE", "E",  "ESE",
                                                            "SE", "SSE", "S",  "SSW", "SW", "WSW",
                                                            "W",  "WNW", "NW", "NNW"};

constexpr float half_point_degrees = 11.25f;
constexpr float point_degrees = 22.5f;
constexpr float low_altitude_degrees = 15.0f;
constexpr float high_altitude_degrees = 60.0f;
constexpr float one_half = 0.5f;

// The point whose sector of 22.5 degrees, centred on it, holds the azimuth.
std::size_t point_index(Real32 azimuth_degrees) {
    // The added half sector turns truncation into a choice of the nearest point: 110 gives 121.25
    // / 22.5 = 5.39, so 5, east-south-east. An azimuth on a boundary goes to the clockwise point,
    // 11.25 to 1.
    const std::int32_t sector = numeric::truncate_toward_zero(
        store((Extended(azimuth_degrees) + half_point_degrees) / point_degrees));
    // Near 360 the sector reaches 16 and wraps to north: 350 gives 16.06, so 16, then 0. Adding 16
    // keeps a negative remainder from becoming a huge unsigned subscript.
    return static_cast<std::size_t>(((sector % 16) + 16) % 16);
}

std::string one_decimal(Real32 value) {
    // The characters are copied out before the temporary that fixed_text returns ends with this
    // statement.
    return std::string(console::fixed_text(value.widened(), 1).view());
}

}  // namespace

std::string_view compass_point(Real32 azimuth_degrees) {
    return point_names[point_index(azimuth_degrees)];
}

std::string_view compass_letters(Real32 azimuth_degrees) {
    return point_letters[point_index(azimuth_degrees)];
}

std::string altitude_words(Real32 altitude_degrees) {
    // Altitudes below the horizon are "low" too; exactly 15 and exactly 60 fall through to the
    // degrees.
    if (Extended(altitude_degrees) < low_altitude_degrees) {
        return "low";
    }
    if (Extended(altitude_degrees) > high_altitude_degrees) {
        return "high";
    }
    // Only 15 to 60 arrives here, so adding a half before truncation rounds to the nearest degree,
    // halves upward: 34.5 gives "35 deg".
    const std::int32_t whole = numeric::truncate_toward_zero(Extended(altitude_degrees) + one_half);
    return std::to_string(whole) + " deg";
}

std::string direction_words(Real32 azimuth_degrees, Real32 altitude_degrees) {
    std::string words(compass_point(azimuth_degrees));
    words += ", azimuth ";
    words += one_decimal(azimuth_degrees);
    words += " deg, ";
    // The words carry the sign, so the number is printed without one: -11.9 becomes "11.9 deg
    // below the horizon". Exactly 0 counts as above.
    const bool below = Extended(altitude_degrees) < Extended(0.0f);
    words += one_decimal(below ? store(-Extended(altitude_degrees)) : altitude_degrees);
    words += below ? " deg below the horizon" : " deg above the horizon";
    return words;
}

}  // namespace varnosk::tonight

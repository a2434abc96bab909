// The planet menu and the table of elements it loads.
#include "planets/planet_menu.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/bit_cast.hpp"
#include "planets/orbital_elements.hpp"
#include "state/dialogue_state.hpp"
#include "support/capture.hpp"

namespace {

using varnosk::console::CaptureSession;
using varnosk::planets::choose_planet;
using varnosk::planets::OrbitalElements;
using varnosk::state::DialogueState;

using Row = std::array<float, 7>;

// Runs the planet menu on scripted answers and checks the text shown, the stored choice and the
// elements loaded. The state persists between passes of one test, which is how a refused answer is
// seen to leave the previous planet's elements in place. Elements are flattened into rows of seven
// floats and then into bits for comparison; the order chosen here must match that of the expected
// rows below, because the elements of a row carry no names.
Row row_of(const OrbitalElements& e) {
    return {e.period_years.value(),
            e.epoch_longitude_degrees.value(),
            e.perihelion_longitude_degrees.value(),
            e.eccentricity.value(),
            e.semi_major_axis_au.value(),
            e.inclination_degrees.value(),
            e.node_longitude_degrees.value()};
}

// Comparing bits makes a row match exactly, including the sign of a zero, where comparing floats
// would accept 0.0 for -0.0.
std::array<std::uint32_t, 7> bits_of(const Row& row) {
    std::array<std::uint32_t, 7> bits{};
    for (std::size_t i = 0; i < row.size(); ++i) {
        bits[i] = varnosk::bit_cast<std::uint32_t>(row[i]);
    }
    return bits;
}

// Each row lists period, epoch longitude, perihelion longitude, eccentricity, semi-major axis,
// inclination and node longitude. Swapping two numbers would still compile, as all seven are plain
// floats.
constexpr Row mercury = {0.240852f, 60.750645f, 77.299835f, 0.205633f,
                         0.387099f, 7.00454f,   48.21274f};
constexpr Row venus = {0.615211f, 88.45586f, 131.43024f, 0.006778f,
                       0.723332f, 3.394535f, 76.58982f};
constexpr Row mars = {1.880932f, 240.73947f, 335.87494f, 0.093396f,
                      1.523688f, 1.849736f,  49.48031f};
constexpr Row jupiter = {11.863075f, 90.63818f, 14.170747f, 0.048482f,
                         5.202561f,  1.303613f, 100.35314f};
constexpr Row saturn = {29.471361f, 287.69003f, 92.861404f, 0.055581f,
                        9.554747f,  2.48898f,   113.57614f};
// This is what a value-initialised state holds, so it stands for elements that no answer has
// loaded.
constexpr Row no_planet = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

TEST(PlanetMenu, ShowsSixLinesAndReadsOneNumber) {
    CaptureSession session("3\n");
    DialogueState state{};
    choose_planet(state);
    // The whole output is compared, so spacing, the carriage returns and the absence of any text
    // after the last line all count.
    EXPECT_EQ(session.output(),
              "     choose a planet\r\n"
              "     (1)= mercury\r\n"
              "     (2)= venus\r\n"
              "     (3)= mars\r\n"
              "     (4)= jupiter\r\n"
              "     (5)= saturn\r\n");
    EXPECT_EQ(state.planet_choice, 3);
}

// The answers serve twice: as the whole console input, and as the count of menu passes, one for
// each newline.
struct MenuCase {
    std::string_view name;
    std::string_view answers;  ///< one answer per pass
    std::int16_t choice;       ///< planet_choice after the last pass
    Row elements;              ///< planet_elements after the last pass
};

class PlanetAnswers : public testing::TestWithParam<MenuCase> {};

TEST_P(PlanetAnswers, LoadTheChosenRowOrKeepTheLastOne) {
    // One session feeds every pass. Opening a new one for each call would restart the input at the
    // first answer.
    CaptureSession session(std::string(GetParam().answers));
    DialogueState state{};
    // An answer can have several characters, so the passes are counted by newlines: "65540\n" is
    // one pass and "3\n9\n" is two.
    for (char c : GetParam().answers) {
        if (c == '\n') {
            choose_planet(state);
        }
    }
    // The two checks are independent: a number with no planet still changes the choice while the
    // elements stay as they were.
    EXPECT_EQ(state.planet_choice, GetParam().choice);
    EXPECT_EQ(bits_of(row_of(state.planet_elements)), bits_of(GetParam().elements));
}

// 65540 - 65536 is 4, so the cut to 16 bits happens before the planet is looked up. After "3\n9\n"
// the choice is 9 but the row is still that of mars, so planet_choice does not tell which elements
// are loaded. An unreadable answer differs from a refused number: after "2\nx\n" the choice itself
// stays 2.
INSTANTIATE_TEST_SUITE_P(Answers, PlanetAnswers,
                         testing::ValuesIn(std::vector<MenuCase>{
                             {                           "Mercury",     "1\n",  1,   mercury},
                             {                             "Venus",     "2\n",  2,     venus},
                             {                              "Mars",     "3\n",  3,      mars},
                             {                           "Jupiter",     "4\n",  4,   jupiter},
                             {                            "Saturn",     "5\n",  5,    saturn},
 // Only the low 16 bits of the number reach the field: 65540 is 4.
                             {          "JupiterBeyondSixteenBits", "65540\n",  4,   jupiter},
                             {"ZeroOnTheFirstPassLeavesNoElements",     "0\n",  0, no_planet},
                             { "SixOnTheFirstPassLeavesNoElements",     "6\n",  6, no_planet},
                             {            "NineAfterMarsKeepsMars",  "3\n9\n",  9,      mars},
                             {         "SevenAfterVenusKeepsVenus",  "2\n7\n",  7,     venus},
                             {    "MinusOneAfterSaturnKeepsSaturn", "5\n-1\n", -1,    saturn},
 // An answer that cannot be read keeps the last choice and its row.
                             {"UnreadableAnswerKeepsTheLastChoice",  "2\nx\n",  2,     venus},
}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PlanetElementTable, ValuesAreTheExactFloatsOfTheirShortestDecimals) {
    // Two of the table's floats written out in full.
    const OrbitalElements& mercury_row = varnosk::planets::elements_of(1);
    // Widening a float to a double is exact, so equality is a fair test. Floats near 60.75 are
    // about 0.0000038 apart, and 60.75064468383789 is the one nearest to 60.750645; an element
    // held as a double would show the decimal instead.
    EXPECT_EQ(mercury_row.epoch_longitude_degrees.widened(), 60.75064468383789);
    const OrbitalElements& saturn_row = varnosk::planets::elements_of(5);
    EXPECT_EQ(saturn_row.node_longitude_degrees.widened(), 113.57614135742188);
}

}  // namespace

// Geocentric right ascension and declination of the planets, their print and their hand-over.
#include "planets/planet_ra_dec.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "planets/heliocentric.hpp"
#include "planets/orbital_elements.hpp"
#include "planets/planet_menu.hpp"
#include "state/dialogue_state.hpp"
#include "support/capture.hpp"
#include "support/test_support.hpp"

namespace {

using varnosk::test_support::bits_of;

using varnosk::console::CaptureSession;
using varnosk::numeric::Real32;
using varnosk::planets::compute_heliocentric_positions;
using varnosk::planets::compute_planet_ra_dec;
using varnosk::planets::PlanetId;
using varnosk::state::DialogueState;

// The reference positions are known to four decimals.
constexpr double four_decimals = 1e-4;

// The whole output is compared, so the five-space indents and the CR LF line ends have to match
// what choose_planet prints to the byte.
constexpr std::string_view planet_menu =
    "     choose a planet\r\n"
    "     (1)= mercury\r\n"
    "     (2)= venus\r\n"
    "     (3)= mars\r\n"
    "     (4)= jupiter\r\n"
    "     (5)= saturn\r\n";

// Takes the numbers as text, so that the printed digits are checked and not only the values: six
// decimals each, as in 1.182299.
std::string printed_position(std::string_view ra_hours, std::string_view dec_degrees) {
    return "     the ra is\r\n     " + std::string(ra_hours) + "\r\n     the decl. is\r\n     " +
           std::string(dec_degrees) + "\r\n";
}

// The planet path of one pass: the menu answer, then both computing stages.
void planet_pass(DialogueState& state) {
    // The order is fixed: the menu puts the orbital elements into the state, the heliocentric step
    // needs them, and the last stage works from its results and prints the position. The caller
    // keeps a CaptureSession alive with an answer waiting for each pass.
    varnosk::planets::choose_planet(state);
    compute_heliocentric_positions(state);
    compute_planet_ra_dec(state);
}

TEST(PlanetPosition, SaturnOnTheEveningOf1997June15) {
    CaptureSession session("5\n");
    DialogueState state{};
    // By the count in sun_test.cpp, where day 1 is 1990-01-01, the first of January 1997 is day
    // 2558, and 165 days more give 2723.
    state.days_since_epoch = Real32(2723.0f);
    planet_pass(state);
    EXPECT_EQ(session.output(),
              std::string(planet_menu) + printed_position("1.182299", "4.983562"));
    EXPECT_EQ(session.errors(), "");
}

TEST(PlanetPosition, IsHandedOverWithZeroMinutesAndSeconds) {
    CaptureSession session("5\n");
    DialogueState state{};
    state.days_since_epoch = Real32(2723.0f);
    // What a typed position left behind.
    state.position = {Real32(7.0f),  Real32(8.0f),  Real32(9.0f),
                      Real32(-1.0f), Real32(-2.0f), Real32(-3.0f)};
    planet_pass(state);
    // Equal bits mean that the position goes over unrounded, with the fraction kept in the hours
    // and degrees themselves. The minutes and seconds then have to be zero, and the non-zero
    // leftovers above would show up in a field that was not overwritten.
    EXPECT_EQ(state.position.ra_hours.bits(), state.planet_ra_hours.bits());
    EXPECT_EQ(state.position.dec_degrees.bits(), state.planet_dec_degrees.bits());
    EXPECT_EQ(state.position.ra_minutes.bits(), 0u);
    EXPECT_EQ(state.position.ra_seconds.bits(), 0u);
    EXPECT_EQ(state.position.dec_minutes.bits(), 0u);
    EXPECT_EQ(state.position.dec_seconds.bits(), 0u);
}

struct PositionCase {
    std::string_view name;
    float days_since_epoch;
    PlanetId planet;
    double geo_longitude_degrees;
    double geo_latitude_degrees;
    double ra_hours;
    double dec_degrees;
    float obliquity_degrees;
};

class GeocentricPositions : public testing::TestWithParam<PositionCase> {};

TEST_P(GeocentricPositions, MatchTheReferencePositions) {
    const PositionCase& c = GetParam();
    // The planet goes in as a typed answer, 3 as "3" and a line end, because the choice settles
    // more than the elements: the formula and the obliquity follow from it as well.
    CaptureSession session(std::to_string(c.planet) + "\n");
    DialogueState state{};
    state.days_since_epoch = Real32(c.days_since_epoch);
    planet_pass(state);
    EXPECT_NEAR(state.geo_longitude_degrees.widened(), c.geo_longitude_degrees, four_decimals);
    EXPECT_NEAR(state.geo_latitude_degrees.widened(), c.geo_latitude_degrees, four_decimals);
    EXPECT_NEAR(state.planet_ra_hours.widened(), c.ra_hours, four_decimals);
    EXPECT_NEAR(state.planet_dec_degrees.widened(), c.dec_degrees, four_decimals);
    EXPECT_EQ(state.obliquity_degrees.bits(), bits_of(c.obliquity_degrees));
}

// The two obliquities are about 0.0013 degrees apart. That moves Venus's declination at the epoch
// from -17.1906 to -17.1896, ten times the tolerance, so a mix-up would show in the position too.
constexpr float mercury_venus_obliquity = 23.441883f;
constexpr float other_obliquity = 23.440592f;

INSTANTIATE_TEST_SUITE_P(
    Positions, GeocentricPositions,
    testing::ValuesIn(std::vector<PositionCase>{
  // clang-format off
        {"MercuryAtTheEpoch",    0.0f, 1, 295.4667,  0.2780, 19.8253, -20.7756, mercury_venus_obliquity},
        {"VenusAtTheEpoch",      0.0f, 2, 306.3776,  1.5382, 20.5574, -17.1906, mercury_venus_obliquity},
        {"MarsAtTheEpoch",       0.0f, 3, 248.8379, -0.0130, 16.4748, -21.7884, other_obliquity},
        // The outer formula leaves the longitude above 360; the quadrant rule still gives 0 to 24.
        {"JupiterAtTheEpoch",    0.0f, 4, 455.2753, -0.1211,  6.3828,  23.2144, other_obliquity},
        {"SaturnAtTheEpoch",     0.0f, 5, 285.4653,  0.2967, 19.1163, -22.2494, other_obliquity},
        {"MercuryAfter2500Days", 2500.0f, 1, 223.8666, -0.0094, 14.7603, -16.0116, mercury_venus_obliquity},
        {"VenusAfter2500Days",   2500.0f, 2, 186.5759,  1.6467, 12.4459,  -1.0987, mercury_venus_obliquity},
        {"MarsAfter2500Days",    2500.0f, 3, 152.9192,  1.6546, 10.3652,  11.9766, other_obliquity},
        {"JupiterAfter2500Days", 2500.0f, 4, 283.2277, -0.2641, 18.9599, -23.0459, other_obliquity},
        {"SaturnAfter2500Days",  2500.0f, 5, 361.0803, -2.5683,  0.1342,  -1.9266, other_obliquity},
        // The inner formula reaches 474.6373 and takes one turn off.
        {"VenusBefore2000Days", -2000.0f, 2, 114.6373,  1.0461,  7.7840,  22.2280, mercury_venus_obliquity},
  // clang-format on
}),
    [](const auto& i) { return std::string(i.param.name); });

// The answers hold one line for each pass. The positions are owning strings because
// printed_position builds them at run time, and a string_view would be left pointing at a
// destroyed temporary.
struct SecondPassCase {
    std::string_view name;
    float days_since_epoch;
    std::string_view answers;
    std::string first_position;
    std::string second_position;
};

class OutOfRangeAfterAPlanet : public testing::TestWithParam<SecondPassCase> {};

// The second pass keeps the first planet's elements but takes the inner formula and the
// obliquity 23.440592.
TEST_P(OutOfRangeAfterAPlanet, KeepsTheElementsButNotTheFormulaOrObliquity) {
    const SecondPassCase& c = GetParam();
    CaptureSession session(std::string(c.answers));
    DialogueState state{};
    state.days_since_epoch = Real32(c.days_since_epoch);
    // Both passes share one state, which is the point of the test: the second answer is out of
    // range, and on a fresh state it would leave no elements and end in a fault.
    planet_pass(state);
    planet_pass(state);
    EXPECT_EQ(session.output(), std::string(planet_menu) + c.first_position +
                                    std::string(planet_menu) + c.second_position);
    EXPECT_EQ(state.obliquity_degrees.bits(), bits_of(other_obliquity));
}

// For Mars half a turn is 12 hours: 11.867227 + 12 = 23.867227, one off in the last printed digit
// from the expected 23.867226. The text is compared exactly, so these last digits count.
INSTANTIATE_TEST_SUITE_P(
    Passes, OutOfRangeAfterAPlanet,
    testing::ValuesIn(std::vector<SecondPassCase>{
  // Mars near opposition: the inner formula puts it half a turn away, with the latitude
  // and the declination of the opposite sign.
        {  "MarsThenNine", 2723.0f, "3\n9\n", printed_position("11.867227",   "1.440930"),
         printed_position("23.867226",  "-1.440931")},
 // Venus keeps its formula; only the obliquity changes.
        {"VenusThenSeven",    0.0f, "2\n7\n", printed_position("20.557402", "-17.190617"),
         printed_position("20.557384", "-17.189604")},
}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace

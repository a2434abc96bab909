// Heliocentric positions of the planets and the Earth, the quadrant rule, and the fault of the
// planet path before any planet has been chosen.
#include "planets/heliocentric.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/faults.hpp"
#include "planets/orbital_elements.hpp"
#include "planets/planet_menu.hpp"
#include "planets/quadrant.hpp"
#include "state/dialogue_state.hpp"
#include "support/capture.hpp"
#include "support/test_support.hpp"

namespace {

using varnosk::test_support::bits_of;

using varnosk::console::CaptureSession;
using varnosk::numeric::ArithmeticFault;
using varnosk::numeric::FaultKind;
using varnosk::numeric::Real32;
using varnosk::planets::compute_heliocentric_positions;
using varnosk::planets::elements_of;
using varnosk::planets::place_in_quadrant;
using varnosk::planets::PlanetId;
using varnosk::state::DialogueState;

// The reference positions are known to four decimals.
constexpr double four_decimals = 1e-4;

// The member pointer lets one loop read whichever fields a case names; the text goes into the
// failure message.
struct FieldValue {
    std::string_view field;
    Real32 DialogueState::*member;
    double expected;
};

// A case lists just the fields it is about. The name becomes part of the test's name, so it has to
// be unique within the suite and made of letters, digits and underscores.
struct PositionCase {
    std::string_view name;
    float days_since_epoch;
    PlanetId planet;
    std::vector<FieldValue> values;
};

class HeliocentricPositions : public testing::TestWithParam<PositionCase> {};

TEST_P(HeliocentricPositions, MatchTheReferencePositions) {
    DialogueState state{};
    state.days_since_epoch = Real32(GetParam().days_since_epoch);
    // The elements are put in directly, without the menu, so no console input is needed. The row
    // about the Earth needs a planet too, because with none set the first step divides by a zero
    // period and faults.
    state.planet_elements = elements_of(GetParam().planet);
    compute_heliocentric_positions(state);
    for (const FieldValue& value : GetParam().values) {
        // The operator .* binds more loosely than the dot, so this reads state.*(value.member).
        // The references' own rounding takes up to 0.00005 of the tolerance, which leaves the
        // other half for float error.
        EXPECT_NEAR((state.*value.member).widened(), value.expected, four_decimals) << value.field;
    }
}

// Expands to two initializers, the name as text and the matching member pointer, so
// {FIELD(earth_radius_au), 0.9833} fills all three members of a FieldValue and the printed name
// can't drift from the field that is read.
#define FIELD(name) #name, &DialogueState::name

INSTANTIATE_TEST_SUITE_P(
    Positions, HeliocentricPositions,
    testing::ValuesIn(std::vector<PositionCase>{
        {                 "EarthAtTheEpoch",
         0.0f,1,
         {{FIELD(earth_travel_degrees), 0.0},
         {FIELD(earth_mean_anomaly_degrees), -3.3651},
         {FIELD(earth_longitude_degrees), 99.2909},
         {FIELD(earth_true_anomaly_degrees), -3.4775},
         {FIELD(earth_radius_au), 0.9833}}                              },
        {               "MercuryAtTheEpoch",
         0.0f, 1,
         {{FIELD(planet_travel_degrees), 0.0},
         {FIELD(planet_mean_anomaly_degrees), -16.5492},
         {FIELD(planet_orbit_longitude_degrees), 54.0388},
         {FIELD(planet_true_anomaly_degrees), -23.2611},
         {FIELD(planet_radius_au), 0.3118},
         {FIELD(planet_latitude_degrees), 0.7093},
         {FIELD(planet_projected_longitude_degrees), 53.9956},
         {FIELD(planet_projected_radius_au), 0.3118}}                   },
 // Mars has gone round three times and a half; its longitude in the orbit passes 360.
        {       "MarsAndEarthAfter2500Days",
         2500.0f, 3,
         {{FIELD(planet_travel_degrees), 230.0519},
         {FIELD(planet_mean_anomaly_degrees), 134.9164},
         {FIELD(planet_orbit_longitude_degrees), 118.3701},
         {FIELD(planet_true_anomaly_degrees), -217.5048},
         {FIELD(planet_radius_au), 1.6313},
         {FIELD(planet_latitude_degrees), 1.7256},
         {FIELD(planet_projected_longitude_degrees), 118.3601},
         {FIELD(planet_projected_radius_au), 1.6305},
         {FIELD(earth_travel_degrees), 304.0198},
         {FIELD(earth_mean_anomaly_degrees), 300.6547},
         {FIELD(earth_longitude_degrees), 41.7755},
         {FIELD(earth_true_anomaly_degrees), -60.9929},
         {FIELD(earth_radius_au), 0.9917}}                              },
        {"MercuryTwelveTurnsBeforeTheEpoch",
         -1000.0f,
         1,                   {{FIELD(planet_travel_degrees), 227.6638}}},
 // The node offset is in the fourth quadrant, so the projected longitude passes 360.
        {               "JupiterAtTheEpoch",
         0.0f, 4,
         {{FIELD(planet_node_offset_degrees), 355.6876},
         {FIELD(planet_projected_longitude_degrees), 456.0407}}         },
}),
    [](const auto& i) { return std::string(i.param.name); });

#undef FIELD

struct QuadrantCase {
    std::string_view name;
    float y;
    float x;
    float angle_degrees;
    float placed_degrees;
};

class PlaceInQuadrant : public testing::TestWithParam<QuadrantCase> {};

// Bits are compared because a float comparison takes -0.0 and 0.0 as equal, and the row with the
// zero numerator has to give its -0.0 back unchanged.
TEST_P(PlaceInQuadrant, AddsHalfTurnsUpToTheQuadrant) {
    const QuadrantCase& c = GetParam();
    EXPECT_EQ(place_in_quadrant(Real32(c.y), Real32(c.x), Real32(c.angle_degrees)).bits(),
              bits_of(c.placed_degrees));
}

// With y = 1 and x = -1 the angle -45 becomes -45 + 180 = 135; with y = -1 and x = 1 it becomes
// -45 + 180 + 180 = 315. A zero in either place counts as the first quadrant, so y = 0 with x = -1
// does not give the 180 degrees that atan2 would.
INSTANTIATE_TEST_SUITE_P(
    Quadrants, PlaceInQuadrant,
    testing::ValuesIn(std::vector<QuadrantCase>{
        {                      "FirstAddsNothing",  1.0f,  1.0f,      45.0f,  45.0f},
        {                   "SecondAddsAHalfTurn",  1.0f, -1.0f,     -45.0f, 135.0f},
        {                    "ThirdAddsAHalfTurn", -1.0f, -1.0f,      45.0f, 225.0f},
        {                "FourthAddsTwoHalfTurns", -1.0f,  1.0f,     -45.0f, 315.0f},
 // The sums are stored: -0.000001 + 180 is 180 as a float, and 180 + 180 is 360.
        {"JustBelowZeroInTheFourthGivesAFullTurn", -1.0f,  1.0f, -0.000001f, 360.0f},
        {            "ZeroNumeratorTakesTheFirst",  0.0f, -1.0f,      -0.0f,  -0.0f},
        {          "ZeroDenominatorTakesTheFirst",  1.0f,  0.0f,      90.0f,  90.0f},
}),
    [](const auto& i) { return std::string(i.param.name); });

struct ZeroPeriodCase {
    std::string_view name;
    float days_since_epoch;
    std::string_view report;
};

class NoPlanetChosen : public testing::TestWithParam<ZeroPeriodCase> {};

TEST_P(NoPlanetChosen, FirstStepFaultsNamingTheMissingPlanet) {
    // The session has to exist before choose_planet, which reads its answer from it. The answer 0
    // chooses no planet, so the orbital period stays at the zero of the fresh state.
    CaptureSession session("0\n");
    DialogueState state{};
    state.days_since_epoch = Real32(GetParam().days_since_epoch);
    varnosk::planets::choose_planet(state);
    try {
        compute_heliocentric_positions(state);
        ADD_FAILURE() << "no fault";
    } catch (const ArithmeticFault& fault) {
        EXPECT_EQ(fault.report(), GetParam().report);
    }
    // The fault comes before the first result is stored, so the field still holds the zero it
    // began with.
    EXPECT_EQ(state.planet_travel_degrees.bits(), 0u);
}

// 2723 / 0 is a division by zero and 0 / 0 an invalid operation, so the day count alone decides
// the kind of fault, while the ending about the planet is the same.
INSTANTIATE_TEST_SUITE_P(Faults, NoPlanetChosen,
                         testing::ValuesIn(std::vector<ZeroPeriodCase>{
                             {"DaysOverZeroPeriod", 2723.0f,
                              "arithmetic fault: division by zero; no planet has been chosen" },
                             {"ZeroOverZeroPeriod",    0.0f,
                              "arithmetic fault: invalid operation; no planet has been chosen"},
}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(HeliocentricPositions, OtherFaultsKeepTheirPlainReport) {
    // The largest day count overflows the first step of a real planet; at 1e30 days the huge
    // angle stays unreduced and its sine, a not-a-number, fails the one-turn comparison.
    struct {
        float days_since_epoch;
        std::string_view report;
    } const cases[] = {
        {3.4e38f,          "arithmetic fault: overflow"},
        {  1e30f, "arithmetic fault: invalid operation"}
    };
    for (const auto& c : cases) {
        DialogueState state{};
        state.days_since_epoch = Real32(c.days_since_epoch);
        // A real planet has a non-zero period, so the report must come without the words about a
        // missing planet. Mercury moves about 4.09 degrees a day: 3.4e38 days would be near 1.4e39
        // degrees, over the float limit of about 3.4e38, while the product for 1e30 days still
        // fits.
        state.planet_elements = elements_of(1);
        try {
            compute_heliocentric_positions(state);
            ADD_FAILURE() << "no fault at " << c.days_since_epoch;
        } catch (const ArithmeticFault& fault) {
            EXPECT_EQ(fault.report(), c.report);
        }
    }
}

TEST(HeliocentricPositions, AThousandMillionDaysReduceLikeTheSingleSteps) {
    // Mercury's first step gives 4092336128 degrees and the Earth's 985607936, where floats are
    // 512 and 64 apart. Millions of single turns, rounding as they go, take mercury's to 296
    // and the Earth's to 40, where exact remainders would give 128 and 296.
    DialogueState state{};
    // 1e9 is exact as a float, so the day count itself brings in no rounding.
    state.days_since_epoch = Real32(1e9f);
    state.planet_elements = elements_of(1);
    compute_heliocentric_positions(state);
    EXPECT_EQ(state.planet_travel_degrees.bits(), bits_of(296.0f));
    EXPECT_EQ(state.earth_travel_degrees.bits(), bits_of(40.0f));
}

}  // namespace

// Altitude and azimuth: the printed results, the arc-sine and arc-cosine limits, the faults.
#include "horizon/altitude_azimuth.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "horizon/equatorial_input.hpp"
#include "horizon/event_log.hpp"
#include "numeric/faults.hpp"
#include "state/dialogue_state.hpp"
#include "support/capture.hpp"
#include "support/test_support.hpp"

namespace varnosk::horizon {
namespace {

using varnosk::test_support::bits_of;

using numeric::FaultKind;
using numeric::Real32;

// A sky position typed as two triples, with the local sidereal time of the pass and the
// latitude as typed.
struct Sky {
    float lst_hours;
    std::string_view ra;   // hours minutes seconds
    std::string_view dec;  // degrees minutes seconds
    std::string_view latitude;
};

// Runs the typed path from the six reads to the printed azimuth; the text (console and
// standard error in order) is what follows the six reads.
std::string run_typed(const Sky& sky, state::DialogueState& state) {
    console::CaptureSession session(std::string(sky.ra) + "\n" + std::string(sky.dec) + "\n" +
                                    std::string(sky.latitude) + "\n");
    state.lst_hours = Real32(sky.lst_hours);
    enter_equatorial_position(state);
    const std::size_t typed_path_end = session.device().interleaved().size();
    equatorial_to_decimal(state);
    horizon_from_equatorial(state);
    return session.device().interleaved().substr(typed_path_end);
}

std::string printed(bool domain_error, std::string_view altitude, std::string_view azimuth) {
    return std::string("     input latitude\r\n") + (domain_error ? "sqrt: DOMAIN error\r\n" : "") +
           "      the altitude is\r\n      " + std::string(altitude) +
           "\r\n      the azimuth is\r\n      " + std::string(azimuth) + "\r\n";
}

struct PrintCase {
    std::string_view name;
    Sky sky;
    bool domain_error;
    std::string_view altitude;
    std::string_view azimuth;
};

class HorizonPrinted : public ::testing::TestWithParam<PrintCase> {};

TEST_P(HorizonPrinted, AltitudeAndAzimuth) {
    const PrintCase& c = GetParam();
    state::DialogueState state;
    EXPECT_EQ(run_typed(c.sky, state), printed(c.domain_error, c.altitude, c.azimuth));
}

// An hour east and west of the meridian, and the same hour angle less a full turn (-345).
// Below the horizon the minutes enter with their own sign (-19.5 and -20.5 degrees).
// On the equator six hours from the meridian a sine of the altitude of -8.45e-11 prints as
// zero, and the azimuth shows the 0.00021 offset of the arc cosine's right angle on either
// side of the quadrant rule.
// On the meridian the cosine of the azimuth is +-1 in exact arithmetic; its stored value falls
// inside, beyond (a not-a-number, negative after the arc cosine) or exactly on it.
// At the zenith and the nadir the stored sine of the altitude is exactly +-1, which gives
// +-90. At latitude 40 the cosine of the azimuth is then a rounding residue over a divisor of
// -6.5e-11, far beyond 1; on the equator its numerator is exactly zero. The nadir's hour angle
// of -180 has a positive sine: the not-a-number keeps its sign through 360 - x.
const PrintCase print_cases[] = {
    {               "hour_east",     {6, "5 0 0", "20 0 0", "40"}, false,  "66.229095", "217.112061"},
    {               "hour_west",     {6, "7 0 0", "20 0 0", "40"}, false,  "66.229095", "142.887939"},
    {  "hour_angle_not_reduced",    {6, "29 0 0", "20 0 0", "40"}, false,  "66.229095", "217.112061"},
    {       "southern_observer",    {6, "5 0 0", "20 0 0", "-40"}, false,  "28.390074", "343.950745"},
    {       "typed_sexagesimal",  {6, "0 8 16", "23 13 10", "52"}, false,  "19.334345", "283.270813"},
    {  "declination_minus_19_5",  {6, "12 0 0", "-20 30 0", "40"}, false, "-12.390121", "105.177612"},
    {  "declination_minus_20_5", {6, "12 0 0", "-20 -30 0", "40"}, false, "-13.009285", "105.982574"},
    {  "equator_six_hours_west",       {6, "0 0 0", "0 0 0", "0"}, false,   "0.000000", "269.999786"},
    {  "equator_six_hours_east",       {0, "6 0 0", "0 0 0", "0"}, false,   "0.000000",  "90.000206"},
    {   "meridian_inside_south",     {6, "6 0 0", "10 0 0", "40"}, false,  "59.999996", "179.960648"},
    {   "meridian_inside_north",     {6, "6 0 0", "50 0 0", "40"}, false,  "79.999992",   "0.059557"},
    {         "meridian_beyond",     {6, "6 0 0", "20 0 0", "40"},  true,  "70.000000",       "-NAN"},
    {  "meridian_exactly_north",     {6, "6 0 0", "60 0 0", "40"}, false,  "70.000000",   "0.000210"},
    {  "meridian_exactly_south",      {6, "6 0 0", "0 0 0", "40"}, false,  "50.000000", "180.000214"},
    {   "zenith_on_the_equator",       {6, "6 0 0", "0 0 0", "0"}, false,  "90.000000",  "90.000206"},
    {                  "zenith",     {6, "6 0 0", "40 0 0", "40"},  true,  "90.000000",       "-NAN"},
    {"near_zenith_rounds_to_it",  {6, "6 0 0", "40.01 0 0", "40"},  true,  "90.000000",       "-NAN"},
    {    "highest_below_zenith",  {6, "6 0 0", "40.02 0 0", "40"},  true,  "89.980217",       "-NAN"},
    {                   "nadir",   {0, "12 0 0", "-40 0 0", "40"},  true, "-90.000000",       "-NAN"},
};

INSTANTIATE_TEST_SUITE_P(Sky, HorizonPrinted, ::testing::ValuesIn(print_cases),
                         [](const auto& i) { return std::string(i.param.name); });

struct LimitCase {
    std::string_view name;
    Sky sky;
    float sin_altitude;
    float altitude_degrees;
    float azimuth_degrees;  // a not-a-number stands for any negative not-a-number
};

class HorizonLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HorizonLimits, StoredValues) {
    const LimitCase& c = GetParam();
    state::DialogueState state;
    run_typed(c.sky, state);
    EXPECT_EQ(state.sin_altitude.bits(), bits_of(c.sin_altitude)) << state.sin_altitude.widened();
    EXPECT_EQ(state.altitude_degrees.bits(), bits_of(c.altitude_degrees))
        << state.altitude_degrees.widened();
    const float azimuth = state.azimuth_degrees.value();
    if (std::isnan(c.azimuth_degrees)) {
        EXPECT_TRUE(std::isnan(azimuth) && std::signbit(azimuth)) << azimuth;
    } else {
        EXPECT_EQ(state.azimuth_degrees.bits(), bits_of(c.azimuth_degrees)) << azimuth;
    }
}

const float nan = std::nanf("");

// The arc cosines of 1 and -1 are 1.5708 - pi/2 and 1.5708 + pi/2 radians, that of a negative
// zero (the zenith on the equator) 1.5708 radians, each in degrees. On the meridian at
// latitude 40 the sine of the altitude is sin 70 or sin 50 degrees, rounded to 32 bits.
const LimitCase limit_cases[] = {
    {      "arc_cosine_of_one",   {6, "6 0 0", "60 0 0", "40"}, 0x1.e11f64p-1f,  70.0f, 0x1.b95d66p-13f},
    {"arc_cosine_of_minus_one",    {6, "6 0 0", "0 0 0", "40"}, 0x1.8836fap-1f,  50.0f,  0x1.68001cp+7f},
    {  "zenith_on_the_equator",     {6, "6 0 0", "0 0 0", "0"},           1.0f,  90.0f,  0x1.680036p+6f},
    {                 "zenith",   {6, "6 0 0", "40 0 0", "40"},           1.0f,  90.0f,             nan},
    {                  "nadir", {0, "12 0 0", "-40 0 0", "40"},          -1.0f, -90.0f,             nan},
};

INSTANTIATE_TEST_SUITE_P(Sky, HorizonLimits, ::testing::ValuesIn(limit_cases),
                         [](const auto& i) { return std::string(i.param.name); });

struct FaultCase {
    std::string_view name;
    Sky sky;
    FaultKind kind;
};

class HorizonFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(HorizonFaults, AbandonAfterTheLatitudeRead) {
    const FaultCase& c = GetParam();
    state::DialogueState state;
    console::CaptureSession session(std::string(c.sky.ra) + "\n" + std::string(c.sky.dec) + "\n" +
                                    std::string(c.sky.latitude) + "\n");
    state.lst_hours = Real32(c.sky.lst_hours);
    enter_equatorial_position(state);
    equatorial_to_decimal(state);
    const std::size_t before = session.output().size();
    try {
        horizon_from_equatorial(state);
        ADD_FAILURE() << "no fault";
    } catch (const numeric::ArithmeticFault& fault) {
        EXPECT_EQ(fault.kind(), c.kind);
    }
    EXPECT_EQ(session.output().substr(before), "     input latitude\r\n");
    EXPECT_EQ(session.errors(), "");
}

// -3e38 hours is a float; times 15 it is not. An hour angle of 1.5e19 degrees or an infinite
// one is beyond the sine's range: its not-a-number meets the comparison of the quadrant rule.
const FaultCase fault_cases[] = {
    {"hour_angle_beyond_float_range", {0, "3e38 0 0", "0 0 0", "40"}, numeric::FaultKind::overflow},
    { "hour_angle_beyond_sine_range", {0, "1e18 0 0", "0 0 0", "40"}, FaultKind::invalid_operation},
    {     "infinite_right_ascension", {0, "+INF 0 0", "0 0 0", "40"}, FaultKind::invalid_operation},
};

INSTANTIATE_TEST_SUITE_P(Sky, HorizonFaults, ::testing::ValuesIn(fault_cases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(HorizonPlanetPath, SaturnOnTheTypicalPass) {
    // Saturn's position as the planet path hands it over on 1997-06-15, 3h UT, 75 W: floats
    // that print as 1.182299 hours and 4.983562 degrees; latitude 40 N.
    console::CaptureSession session("40\n");
    state::DialogueState state;
    state.lst_hours = Real32(15.562595f);
    state.position = {Real32(0x1.2eab2ep+0f), Real32(0.0f), Real32(0.0f),
                      Real32(0x1.3ef2bp+2f),  Real32(0.0f), Real32(0.0f)};
    equatorial_to_decimal(state);
    horizon_from_equatorial(state);
    EXPECT_EQ(session.device().interleaved(), printed(false, "-34.323643", "44.747906"));
}

TEST(HorizonTypedPath, RunsWholeInItsColours) {
    testing::EventLog log({"0 8 16", "23 13 10", "52"});
    state::DialogueState state;
    state.lst_hours = Real32(6.0f);
    enter_equatorial_position(state);
    equatorial_to_decimal(state);
    horizon_from_equatorial(state);

    // Each triple is one line, so the three reads of a triple take one refill.
    const std::vector<std::string> expected = {
        "4|     input r.a. in hours mins secs\r\n",
        "7|     -------------------------------\r\n",
        "read",
        "4|     input decl.in deg min sec\r\n",
        "7|     ---------------------------\r\n",
        "read",
        "4|     input latitude\r\n",
        "read",
        "4|      the altitude is\r\n",
        "4|      19.334345\r\n",
        "4|      the azimuth is\r\n",
        "4|      283.270813\r\n",
    };
    EXPECT_EQ(log.events(), expected);
}

}  // namespace
}  // namespace varnosk::horizon

// The typed equatorial position and its reduction to decimal hours and degrees.
#include "horizon/equatorial_input.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "horizon/event_log.hpp"
#include "numeric/faults.hpp"
#include "state/dialogue_state.hpp"
#include "support/test_support.hpp"

namespace varnosk::horizon {
namespace {

using varnosk::test_support::bits_of;

using numeric::Real32;

// Takes references to arrays of exactly three floats, so a triple of another length does not
// compile. The result is filled by place, right ascension before declination, and swapped
// arguments would still compile.
state::EquatorialPosition position_of(const float (&ra)[3], const float (&dec)[3]) {
    return {Real32(ra[0]),  Real32(ra[1]),  Real32(ra[2]),
            Real32(dec[0]), Real32(dec[1]), Real32(dec[2])};
}

// One row gives the six parts as typed or handed over and the two reduced results. Both results
// are checked in each row, so the side a row leaves at zero must come out as zero.
struct ConversionCase {
    std::string_view name;
    float ra[3];
    float dec[3];
    float ra_decimal_hours;
    float dec_decimal_degrees;
};

class EquatorialConversion : public ::testing::TestWithParam<ConversionCase> {};

// The position is set directly in the state, so the reduction runs here without a console or typed
// input.
TEST_P(EquatorialConversion, StoresEachOperation) {
    const ConversionCase& c = GetParam();
    state::DialogueState state;
    state.position = position_of(c.ra, c.dec);
    equatorial_to_decimal(state);
    // Comparing bits allows no tolerance: a result one float away fails, and so does -0 where +0
    // is expected. This is what shows that each intermediate step was rounded to 32 bits.
    EXPECT_EQ(state.ra_decimal_hours.bits(), bits_of(c.ra_decimal_hours))
        << state.ra_decimal_hours.widened();
    EXPECT_EQ(state.dec_decimal_degrees.bits(), bits_of(c.dec_decimal_degrees))
        << state.dec_decimal_degrees.widened();
}

// Each part carries its own sign: -20 30 0 is -19.5 degrees, -20 -30 0 is -20.5.
// 0 0 36: 36 / 60 is stored as 0.60000002384185791015625 first, so the result is
// 0.010000000707805156707763671875 (0x1.47ae16p-7), the float just above 0.01, and not the
// nearest one, 0.00999999977648258209228515625 (0x1.47ae14p-7).
// 12 34 56: 56 / 60 = 0.933333337306976318359375, + 34 = 34.9333343505859375 (0x1.177778p+5),
// / 60 = 0.5822222232818603515625 (0x1.2a1908p-1), + 12 = 12.58222198486328125 (0x1.92a19p+3).
// A handed-over planet position has zero minutes and seconds and comes back unchanged.
const ConversionCase conversion_cases[] = {
    {             "half_hour",             {5, 30, 0},             {0, 0, 0},           5.5f,          0.0f},
    {      "minutes_above_59",             {0, 90, 0},             {0, 0, 0},           1.5f,          0.0f},
    {         "sixty_minutes",             {4, 60, 0},             {0, 0, 0},           5.0f,          0.0f},
    {"south_positive_minutes",              {0, 0, 0},          {-20, 30, 0},           0.0f,        -19.5f},
    {"south_negative_minutes",              {0, 0, 0},         {-20, -30, 0},           0.0f,        -20.5f},
    { "negative_zero_degrees",              {0, 0, 0},        {-0.0f, 30, 0},           0.0f,          0.5f},
    {  "seconds_stored_first",             {0, 0, 36},             {0, 0, 0}, 0x1.47ae16p-7f,          0.0f},
    {        "four_roundings",           {12, 34, 56},             {0, 0, 0},  0x1.92a19p+3f,          0.0f},
    {  "from_second_rounding", {0, 0x1.177778p+5f, 0},             {0, 0, 0}, 0x1.2a1908p-1f,          0.0f},
    {     "declination_chain",              {0, 0, 0},          {12, 34, 56},           0.0f, 0x1.92a19p+3f},
    {   "planet_round_values",          {3.25f, 0, 0},        {-12.5f, 0, 0},          3.25f,        -12.5f},
    {         "planet_saturn", {0x1.2eab2ep+0f, 0, 0}, {0x1.3ef2bp+2f, 0, 0}, 0x1.2eab2ep+0f, 0x1.3ef2bp+2f},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Parts, EquatorialConversion, ::testing::ValuesIn(conversion_cases),
                         [](const auto& i) { return std::string(i.param.name); });

// Runs the same fault once through the right ascension and once through the declination, with a
// fresh state each time.
TEST(EquatorialConversionFaults, SumsBeyondTheFloatRangeAreOverflowFaults) {
    for (const bool declination : {false, true}) {
        state::DialogueState state;
        // Each part is a finite float, but their sum is not: 3.4e38 / 60 is about 5.7e36, and
        // adding 3.4e38 gives about 3.457e38, above the largest float of about 3.403e38.
        const float huge[3] = {0, 3.4e38f, 3.4e38f};
        // These parts reduce without a fault, so the fault can only come from the side that holds
        // the huge ones.
        const float plain[3] = {1, 2, 3};
        state.position = declination ? position_of(plain, huge) : position_of(huge, plain);
        try {
            equatorial_to_decimal(state);
            // Reached only if the call returns normally; the failure is recorded and the loop
            // still tries the other side.
            ADD_FAILURE() << "no fault, declination side: " << declination;
        } catch (const numeric::ArithmeticFault& fault) {
            EXPECT_EQ(fault.kind(), numeric::FaultKind::overflow);
        }
    }
}

TEST(EquatorialTypedPosition, PromptsInColourAndReadsSixPartsInOrder) {
    // Six separate lines make each part take its own read, so the log can show where the second
    // prompt falls among them. The log owns the console in use and must outlive the calls below.
    testing::EventLog log({"5", "30", "-0", "-20", "-30", "36"});
    state::DialogueState state;
    enter_equatorial_position(state);

    const std::vector<std::string> expected = {
        "4|     input r.a. in hours mins secs\r\n",
        "7|     -------------------------------\r\n",
        "read",
        "read",
        "read",
        // The declination is asked only once the third right-ascension part is in.
        "4|     input decl.in deg min sec\r\n",
        "7|     ---------------------------\r\n",
        "read",
        "read",
        "read",
    };
    EXPECT_EQ(log.events(), expected);
    // The low four bits are the text colour, masked as the log does it; the 7 of the last rule
    // line is still set after the reads.
    EXPECT_EQ(console::active_console().attribute() & 0x0F, 7);

    const state::EquatorialPosition& p = state.position;
    // The six answers all differ in their bits, so a part stored in the wrong field shows up.
    EXPECT_EQ(p.ra_hours.bits(), bits_of(5.0f));
    EXPECT_EQ(p.ra_minutes.bits(), bits_of(30.0f));
    // Compared as values, -0 and +0 would be equal; only the bits show that the typed sign was
    // kept.
    EXPECT_EQ(p.ra_seconds.bits(), bits_of(-0.0f));
    EXPECT_EQ(p.dec_degrees.bits(), bits_of(-20.0f));
    EXPECT_EQ(p.dec_minutes.bits(), bits_of(-30.0f));
    EXPECT_EQ(p.dec_seconds.bits(), bits_of(36.0f));
}

}  // namespace
}  // namespace varnosk::horizon

// The printed text of "%d", "%f", "%.2f" and "%.0f", and say's substitution of it.
#include "console/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "numeric/bit_cast.hpp"
#include "numeric/extended.hpp"
#include "support/capture.hpp"

namespace {

using varnosk::console::fixed_text;
using varnosk::console::integer_text;

// The text is copied into a string within the same expression, while the temporary that fixed_text
// returns is still alive; a view kept beyond it could dangle.
std::string format_fixed(double value, int precision) {
    return std::string(fixed_text(value, precision).view());
}
std::string format_integer(std::int16_t value) {
    return std::string(integer_text(value).view());
}

constexpr float largest_float = std::numeric_limits<float>::max();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();

// A 32-bit field widened exactly, as say hands it to the conversion.
constexpr double widened(float v) {
    // A double holds every finite float exactly, so the widening adds no rounding of its own. The
    // digits printed are those of the float, which is why 3.4e38f shows up as 339999995214436425
    // and zeros.
    return static_cast<double>(v);
}

// The value is a double, so that a case can also hold numbers that no float has, such as
// 12345678901234.03125.
struct FixedCase {
    std::string_view name;
    double value;
    int precision;
    std::string_view text;
};

void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << c.name;
}

const FixedCase fixed_cases[] = {
  // Ties on the exact binary value go to the even digit.
    {              "TieDownToEven",                     2.5, 0,"2"                                                               },
    {                "TieUpToEven",                     3.5, 0,                                              "4"},
    {                 "HalfToZero",                     0.5, 0,                                              "0"},
    {          "NegativeTieToEven",                    -2.5, 0,                                             "-2"},
    {       "EighthTieDownAtCents",                   0.125, 2,                                           "0.12"},
    {         "EighthTieUpAtCents",                   0.375, 2,                                           "0.38"},
    {  "OneOver128TieAtMillionths",               0.0078125, 6,                                       "0.007812"},
    {"ThreeOver128TieAtMillionths",               0.0234375, 6,                                       "0.023438"},
 // No minus sign on what prints as zero.
    {         "TinyNegativeIsZero",              -0.0000001, 6,                                       "0.000000"},
    {  "NegativeThirdRoundsToZero",                    -0.3, 0,                                              "0"},
    {        "NegativeSevenTenths",                    -0.7, 0,                                             "-1"},
    {               "NegativeZero",                    -0.0, 6,                                       "0.000000"},
    {   "NegativeZeroWithoutPoint",                    -0.0, 0,                                              "0"},
    {           "SmallestDenormal",               -0x1p-149, 6,                                       "0.000000"},
 // Values of the dialogue, widened from their 32-bit fields.
    {           "JulianDayInCents",               2460310.5, 2,                                     "2460310.50"},
    {            "JulianDayOf1997",               2450614.5, 2,                                     "2450614.50"},
    {          "GreenwichSidereal",     widened(20.562595f), 6,                                      "20.562595"},
    {             "SaturnAltitude",    widened(-34.323643f), 6,                                     "-34.323643"},
    {              "SaturnAzimuth",     widened(44.747906f), 6,                                      "44.747906"},
    {               "WholeMinutes",                    30.0, 0,                                             "30"},
    {         "NegativeWholeHours",                    -5.0, 0,                                             "-5"},
 // At most 18 significant digits, one rounding at the 18th, zeros after it.
    {               "LargestFloat",  widened(largest_float), 6, "340282346638528860000000000000000000000.000000"},
    {       "LargestFloatNegative", -widened(largest_float), 0,
     "-340282346638528860000000000000000000000"                                                                 },
    {          "ThreePointFourE38",        widened(3.4e38f), 2,     "339999995214436425000000000000000000000.00"},
    {           "OneE19RoundsDown",          widened(1e19f), 0,                            "9999999980506447870"},
    {      "EighteenDigitsExactly",          widened(1e18f), 6,                      "999999984306749440.000000"},
    {     "EighteenthDigitTieEven",    12345678901234.03125, 6,                          "12345678901234.031200"},
    {      "EighteenthDigitTieOdd",    12345678901234.09375, 6,                          "12345678901234.093800"},
 // Infinities and not-a-numbers by the sign bit, at any precision.
    {               "PlusInfinity",       widened(infinity), 6,                                           "+INF"},
    {              "MinusInfinity",      -widened(infinity), 0,                                           "-INF"},
    {             "PlusNotANumber",   widened(not_a_number), 2,                                           "+NAN"},
    {            "MinusNotANumber",  -widened(not_a_number), 6,                                           "-NAN"},
};

class FixedFormat : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedFormat, PrintsExactly) {
    const FixedCase& c = GetParam();
    EXPECT_EQ(format_fixed(c.value, c.precision), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedFormat, testing::ValuesIn(fixed_cases),
                         [](const auto& i) { return std::string(i.param.name); });

struct IntegerCase {
    std::string_view name;
    std::int16_t value;
    std::string_view text;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.name;
}

// -32768 is the edge case: its positive counterpart does not fit in 16 bits, so a conversion that
// negates within that width would fail here.
const IntegerCase integer_cases[] = {
    {    "Zero",      0,      "0"},
    {"Negative",     -1,     "-1"},
    {"Smallest", -32768, "-32768"},
    { "Largest",  32767,  "32767"},
};

class IntegerFormat : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerFormat, PrintsDigits) {
    EXPECT_EQ(format_integer(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerFormat, testing::ValuesIn(integer_cases),
                         [](const auto& i) { return std::string(i.param.name); });

// Below 10^18 every widened float prints as the C library's exact "%.*f" does, apart from the
// minus sign of a zero: a check of the integer rounding over floats of every binade.
TEST(FixedFormat, AgreesWithTheLibraryBelowEighteenDigits) {
    // The fixed seed gives the same floats in every run, so a failure can be repeated.
    std::mt19937 random(20240101);
    int compared = 0;
    for (int i = 0; i < 300000; ++i) {
        // The 32 random bits are used as the pattern of a float, which spreads the values over all
        // exponents and both signs, denormals included. Infinities and not-a-numbers also turn up
        // and are skipped below.
        const auto bits = static_cast<std::uint32_t>(random());
        const float value = varnosk::bit_cast<float>(bits);
        // Under this bound the limit of 18 digits never cuts anything off. A float of 2^23 or more
        // is a whole number, so its decimals are zeros anyway, and a smaller one has at most 7
        // digits before the point and 6 after it, 13 in all.
        if (!std::isfinite(value) || std::fabs(value) >= 1e18f) {
            continue;
        }
        for (const int precision : {0, 2, 6}) {
            char expected[400];
            std::snprintf(expected, sizeof expected, "%.*f", precision, widened(value));
            std::string_view text = expected;
            // The library keeps the sign of a negative value that rounds to zero: -0.0000001
            // prints as "-0.000000" there. A text without any digit from 1 to 9 is such a zero, so
            // its sign is taken off before comparing.
            if (text.front() == '-' && text.find_first_of("123456789") == std::string_view::npos) {
                text.remove_prefix(1);
            }
            ASSERT_EQ(format_fixed(widened(value), precision), text)
                << "bits " << std::hex << bits << " precision " << precision;
            ++compared;
        }
    }
    // This guards against a loop that skips nearly everything and passes without testing. About 73
    // in 100 patterns lie under the bound, and each counts three times, so roughly 650000
    // comparisons are expected.
    EXPECT_GT(compared, 300000);
}

struct SayCase {
    std::string_view name;
    std::string_view format;
    float value;
    std::string_view text;
};

void PrintTo(const SayCase& c, std::ostream* os) {
    *os << c.name;
}

// The text on both sides of the conversion has to survive, line end included. The last case has no
// text around it and shows that the minus sign of a zero is dropped on the way through say as
// well.
const SayCase say_cases[] = {
    {    "SixDecimals", "     greenwich sidereal time %f\r\n", 20.562595f,
     "     greenwich sidereal time 20.562595\r\n"                                                          },
    {    "TwoDecimals",            "     julian day %.2f\r\n", 2450614.5f, "     julian day 2450614.50\r\n"},
    {        "NoPoint",                      "%.0f hours\r\n",       3.0f,                    "3 hours\r\n"},
    {"ConversionAlone",                                  "%f",      -0.0f,                       "0.000000"},
};

class SayNumber : public testing::TestWithParam<SayCase> {};

TEST_P(SayNumber, ReplacesTheConversion) {
    const SayCase& c = GetParam();
    varnosk::console::CaptureSession session("");
    // The value is wrapped in Real32, the type in which say takes a number for the %f conversions.
    varnosk::console::say(c.format, varnosk::numeric::Real32(c.value));
    EXPECT_EQ(session.output(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SayNumber, testing::ValuesIn(say_cases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SayNumber, IntegerAndTextWithoutConversion) {
    varnosk::console::CaptureSession session("");
    // A number and its unit said in two calls join without a gap, so the blank between them has to
    // come from the second text.
    varnosk::console::say("%d", std::int16_t{-25536});
    varnosk::console::say(" minutes\r\n");
    varnosk::console::say("     planet %d of 5\r\n", std::int16_t{3});
    EXPECT_EQ(session.output(), "-25536 minutes\r\n     planet 3 of 5\r\n");
}

TEST(SayNumber, LongFormatKeepsItsText) {
    // The number takes 39 digits, the point and 6 decimals, 46 characters, so the whole text is
    // 300 + 46 + 1 + 300 = 647 long. The bar directly after the conversion would show a lost or
    // doubled character at the joint.
    const std::string blanks(300, ' ');
    varnosk::console::CaptureSession session("");
    varnosk::console::say(blanks + "%f|" + blanks, varnosk::numeric::Real32(largest_float));
    EXPECT_EQ(session.output(),
              blanks + "340282346638528860000000000000000000000.000000|" + blanks);
}

}  // namespace

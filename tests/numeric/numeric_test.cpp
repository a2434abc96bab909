// The numeric model: stores, truncation, the mathematical functions and the arithmetic faults.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "numeric/extended.hpp"
#include "numeric/faults.hpp"
#include "numeric/math_functions.hpp"
#include "numeric/truncate.hpp"
#include "support/capture.hpp"
#include "support/test_support.hpp"

namespace {

using varnosk::test_support::bits_of;

using varnosk::numeric::ArithmeticFault;
using varnosk::numeric::Extended;
using varnosk::numeric::FaultKind;
using varnosk::numeric::Real32;
using varnosk::numeric::store;

constexpr float float_infinity = std::numeric_limits<float>::infinity();
constexpr double double_infinity = std::numeric_limits<double>::infinity();
constexpr double double_nan = std::numeric_limits<double>::quiet_NaN();

// A decimal rounded once to extended precision, as the number reader forms it.
Extended decimal(const char* text) {
    return Extended::from_decimal(text);
}

// Short decimals of a moderate power of ten are read as one product or quotient of exact values;
// every such reading is the decimal rounded once, as the full conversion gives it: powers at
// both ends, digits at both ends, and random ones (many lie near a midpoint of two neighbours).
TEST(DecimalReading, ShortcutIsTheDecimalRoundedOnce) {
    // A fixed seed draws the same sequence on every run, so a decimal that fails once fails again
    // at the same step.
    std::mt19937_64 random(99);
    constexpr int limit = varnosk::numeric::exact_power_of_ten_limit;
    for (int k = 0; k < 200000; ++k) {
        // One to 18 digits are drawn, so the value stays below 10^18 and the repeated multiplying
        // by ten cannot overflow a signed 64-bit integer. Leading zeros may be drawn, which leaves
        // fewer significant digits.
        const int digit_count = 1 + static_cast<int>(random() % 18);
        std::int64_t digits = 0;
        for (int d = 0; d < digit_count; ++d) {
            digits = digits * 10 + static_cast<std::int64_t>(random() % 10);
        }
        // The first four steps pin the corners instead of random values: k = 0 gives 1 and k = 1
        // gives eighteen nines, both at power -limit; k = 2 and 3 repeat them at +limit.
        if (k < 4) {
            digits = k % 2 == 0 ? 1 : 999999999999999999;
        }
        // A draw of nothing but zeros becomes 7, so the sample holds no zero value.
        digits = digits == 0 ? 7 : digits;
        // The remainder lies in 0 to 2 * limit and is cast to int before the subtraction, which
        // keeps the arithmetic signed: the power runs from -limit to +limit, both included.
        const int power =
            k < 4 ? (k < 2 ? -limit : limit) : static_cast<int>(random() % (2 * limit + 1)) - limit;
        const std::string text = std::to_string(digits) + "e" + std::to_string(power);
        ASSERT_EQ(Extended::from_decimal_parts(digits, power).bits(), decimal(text.c_str()).bits())
            << text;
    }
}

TEST(Store, RoundsOnceStraightFromTheExtendedValue) {
    // 1 + 2^-24 + 2^-60 lies just above the midpoint of two floats; a detour through a 64-bit
    // real would land on the midpoint and round to even, giving 1.
    const Extended just_above_midpoint = Extended(1.0) + Extended(0x1p-24) + Extended(0x1p-60);
    // 1.00000012f is 1 + 2^-23, the float next above 1. The sum spans 61 significant bits, so the
    // 64-bit significand holds it exactly and store does the only rounding.
    EXPECT_EQ(store(just_above_midpoint).bits(), bits_of(1.00000012f));
}

// The value is decimal text rather than a double, so it reaches extended precision without being
// rounded to 53 bits first. The name becomes part of the test's name, which GoogleTest limits to
// letters, digits and underscores and wants unique in the table.
struct StoreCase {
    std::string_view name;
    const char* value;
    float stored;
};

class StoreTable : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreTable, StoresTheNearestFloat) {
    // Bits are compared, not values, because 0.0f == -0.0f would let a lost sign pass.
    EXPECT_EQ(store(decimal(GetParam().value)).bits(), bits_of(GetParam().stored));
}

// Near 2451545 floats are 0.25 apart, so .3 goes to .25. 1e-46 lies below half the smallest
// subnormal float (about 7e-46) and becomes zero, while 1e-40 is below the normal range but still
// has a subnormal neighbour.
INSTANTIATE_TEST_SUITE_P(
    Numeric, StoreTable,
    testing::Values(StoreCase{"julian_day_at_quarter_steps", "2451545.3", 2451545.25f},
                    StoreCase{"near_the_top_of_the_range", "3e38", 3.0000000054977558e38f},
                    StoreCase{"largest_float_plus_less_than_half_a_step", "3.40282350000001e38",
                              std::numeric_limits<float>::max()},
                    StoreCase{"tiny_becomes_zero_silently", "1e-46", 0.0f},
                    StoreCase{"negative_zero_keeps_its_sign", "-0.0", -0.0f},
                    StoreCase{"subnormal_result", "1e-40", 1e-40f}),
    [](const auto& row) { return std::string(row.param.name); });

// The infinity comes from an infinite operand, not from a finite value that grew too large, so no
// overflow is due. An ArithmeticFault thrown here would escape and fail the test.
TEST(Store, InfinityTimesTwoStaysAnInfinityWithoutAFault) {
    const Real32 stored = store(Extended(float_infinity) * 2.0f);
    EXPECT_TRUE(std::isinf(stored.value()));
    EXPECT_GT(stored.value(), 0.0f);
}

// A not-a-number compares equal to nothing, so its sign can only be read from the sign bit.
TEST(Store, NotANumberKeepsItsSign) {
    const Real32 stored = store(-Extended(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(stored.value()));
    EXPECT_TRUE(std::signbit(stored.value()));
}

// Both expected results come from one truncated integer: whole is its low 32 bits and low_16 its
// low 16 bits, each read as a signed number.
struct TruncateCase {
    std::string_view name;
    Extended value;
    std::int32_t whole;
    std::int16_t low_16;
};

class TruncateTable : public testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateTable, CutsTowardZeroKeepingTheLowBits) {
    const Extended step = GetParam().value;
    EXPECT_EQ(varnosk::numeric::truncate_toward_zero(step), GetParam().whole);
    EXPECT_EQ(varnosk::numeric::truncate_toward_zero_16(step), GetParam().low_16);
}

// Worked values: 40000 - 65536 = -25536; 3000000000 - 2^32 = -1294967296, and 3000000000 modulo
// 65536 is 24064. 2^63 - 1024 has low bits equal to those of -1024 at either width.
INSTANTIATE_TEST_SUITE_P(
    Numeric, TruncateTable,
    testing::Values(TruncateCase{"positive_fraction", decimal("2.9"), 2, 2},
                    TruncateCase{"negative_fraction", decimal("-2.9"), -2, -2},
                    TruncateCase{"beyond_16_bits", decimal("40000.7"), 40000, -25536},
                    TruncateCase{"beyond_32_bits", decimal("3e9"), -1294967296, 24064},
                    TruncateCase{"just_below_two_to_the_63", Extended(0x1p63) - Extended(1024.0),
                                 -1024, -1024}),
    [](const auto& row) { return std::string(row.param.name); });

// Runs an operation and gives the kind of the fault it raised, or no value.
std::optional<FaultKind> fault_of(const std::function<void()>& operation) {
    // Only ArithmeticFault is turned into a value. Another exception passes through and fails the
    // calling test, so an empty result means that the operation ran to its end.
    try {
        operation();
    } catch (const ArithmeticFault& fault) {
        return fault.kind();
    }
    return std::nullopt;
}

// The operation is stored unevaluated so that it runs inside fault_of; computed while the table is
// built, it would throw outside the handler.
struct FaultCase {
    std::string_view name;
    std::function<void()> operation;
    FaultKind kind;
};

class FaultTable : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, HasNoResult) {
    // An empty optional equals no kind, so an operation that raises nothing fails here as well as
    // one that raises the wrong kind.
    EXPECT_EQ(fault_of(GetParam().operation), GetParam().kind);
}

// These stand at namespace scope so that the lambdas in the table can use them without capturing
// anything.
const Extended zero(0.0f);
const Extended one(1.0f);
const Extended infinity(float_infinity);
const Extended not_a_number(std::numeric_limits<float>::quiet_NaN());

// A zero divisor gives two kinds: 0/0 is invalid, a finite nonzero dividend is a division by zero.
// -2^63 would fit a signed 64-bit integer, yet truncating it counts as invalid. 3.5e38 is finite
// in extended precision and overflows only in the store, while 1e8000 passes even the extended
// range, whose top is about 1.19e4932.
INSTANTIATE_TEST_SUITE_P(
    Numeric, FaultTable,
    testing::Values(
        FaultCase{"zero_over_zero", [] { (void)(zero / zero); }, FaultKind::invalid_operation},
        FaultCase{"infinity_minus_infinity", [] { (void)(infinity - infinity); },
                  FaultKind::invalid_operation},
        FaultCase{"zero_times_infinity", [] { (void)(zero * infinity); },
                  FaultKind::invalid_operation},
        FaultCase{"infinity_over_infinity", [] { (void)(infinity / infinity); },
                  FaultKind::invalid_operation},
        FaultCase{"comparison_with_not_a_number", [] { (void)(not_a_number < one); },
                  FaultKind::invalid_operation},
        FaultCase{"equality_with_not_a_number", [] { (void)(one == not_a_number); },
                  FaultKind::invalid_operation},
        FaultCase{"truncating_an_infinity",
                  [] { (void)varnosk::numeric::truncate_toward_zero(infinity); },
                  FaultKind::invalid_operation},
        FaultCase{"truncating_not_a_number",
                  [] { (void)varnosk::numeric::truncate_toward_zero(not_a_number); },
                  FaultKind::invalid_operation},
        FaultCase{"truncating_two_to_the_63",
                  [] { (void)varnosk::numeric::truncate_toward_zero(Extended(-0x1p63)); },
                  FaultKind::invalid_operation},
        FaultCase{"one_over_zero", [] { (void)(one / zero); }, FaultKind::division_by_zero},
        FaultCase{"minus_one_over_minus_zero", [] { (void)(-one / Extended(-0.0f)); },
                  FaultKind::division_by_zero},
        FaultCase{"store_above_the_largest_float", [] { (void)store(Extended(3.5e38)); },
                  FaultKind::overflow},
        FaultCase{"product_beyond_the_extended_range",
                  [] { (void)(decimal("1e4000") * decimal("1e4000")); }, FaultKind::overflow},
        FaultCase{"quotient_beyond_the_extended_range",
                  [] { (void)(decimal("1e4000") / decimal("1e-4000")); }, FaultKind::overflow}),
    [](const auto& row) { return std::string(row.param.name); });

// An infinity over zero is an exact infinity, so it raises no division by zero, unlike one / zero.
// Arithmetic lets a not-a-number through, whereas comparing or truncating one is a fault.
TEST(Faults, NotANumbersAndInfinitiesPassThroughDefinedOperationsSilently) {
    EXPECT_EQ(fault_of([] { (void)store(not_a_number + one); }), std::nullopt);
    EXPECT_EQ(fault_of([] { (void)store(not_a_number / zero); }), std::nullopt);
    EXPECT_EQ(fault_of([] { (void)store(infinity + one); }), std::nullopt);
    EXPECT_EQ(fault_of([] { (void)store(one / infinity); }), std::nullopt);
    EXPECT_EQ(fault_of([] { (void)store(infinity / zero); }), std::nullopt);
}

// The subtraction matters most: computing a - b as a + (-b) would flip the sign of a not-a-number
// on the right, and the second check would fail.
TEST(Faults, NotANumberKeepsItsSignThroughAdditionAndSubtraction) {
    const Extended negative_nan = -not_a_number;
    EXPECT_TRUE(std::signbit(store(negative_nan + Extended(1.5708)).value()));
    EXPECT_TRUE(std::signbit(store(Extended(360.0f) - negative_nan).value()));
    EXPECT_TRUE(std::signbit(store(negative_nan * Extended(57.29577951)).value()));
}

// The separator "; " appears only when a detail is given.
TEST(Faults, ReportNamesTheKindAndTheDetail) {
    EXPECT_EQ(ArithmeticFault(FaultKind::overflow).report(), "arithmetic fault: overflow");
    EXPECT_EQ(ArithmeticFault(FaultKind::division_by_zero, "no planet has been chosen").report(),
              "arithmetic fault: division by zero; no planet has been chosen");
}

// A domain error is not an ArithmeticFault: the call returns normally and writes its message to
// the error output, which the session must already be capturing when the call is made.
TEST(MathFunctions, SquareRootOfANegativeReportsAndGivesAPositiveNotANumber) {
    varnosk::console::CaptureSession session("");
    const Extended root = varnosk::numeric::math_sqrt(-1.0);
    EXPECT_TRUE(root.is_nan());
    EXPECT_FALSE(root.sign_bit());
    EXPECT_EQ(session.errors(), "sqrt: DOMAIN error\r\n");
}

// A not-a-number with its sign bit set is treated like a negative number, message included, and
// the result does not inherit the sign.
TEST(MathFunctions, SquareRootOfNegativeNotANumberReportsToo) {
    varnosk::console::CaptureSession session("");
    const Extended root = varnosk::numeric::math_sqrt(-double_nan);
    EXPECT_TRUE(root.is_nan());
    EXPECT_FALSE(root.sign_bit());
    EXPECT_EQ(session.errors(), "sqrt: DOMAIN error\r\n");
}

// Minus zero has its sign bit set but is no domain error, so a check of the sign bit alone would
// wrongly report it. 2.25 has the exact root 1.5, which makes plain equality valid.
TEST(MathFunctions, SquareRootOfZerosIsTheArgumentWithoutAMessage) {
    varnosk::console::CaptureSession session("");
    const Extended negative = varnosk::numeric::math_sqrt(-0.0);
    EXPECT_TRUE(negative.is_zero());
    EXPECT_TRUE(negative.sign_bit());
    EXPECT_FALSE(varnosk::numeric::math_sqrt(0.0).sign_bit());
    EXPECT_EQ(varnosk::numeric::math_sqrt(2.25), Extended(1.5));
    EXPECT_EQ(session.errors(), "");
}

// The limit itself, 9007199254740992 = 2^53, already belongs to the silent range, for either sign.
// The result's sign bit stays clear even for negative arguments.
TEST(MathFunctions, TrigonometryGivesASilentNotANumberFromTwoToThe53) {
    varnosk::console::CaptureSession session("");
    for (const double argument : {1e16, 9007199254740992.0, -9007199254740992.0, double_infinity,
                                  -double_infinity, double_nan}) {
        for (const auto& function :
             {varnosk::numeric::math_sin, varnosk::numeric::math_cos, varnosk::numeric::math_tan}) {
            const Extended result = function(argument);
            EXPECT_TRUE(result.is_nan()) << argument;
            EXPECT_FALSE(result.sign_bit()) << argument;
        }
    }
    EXPECT_EQ(session.errors(), "");
}

TEST(MathFunctions, TrigonometryJustBelowTwoToThe53IsAnOrdinaryValue) {
    const Extended sine = varnosk::numeric::math_sin(9e15);
    EXPECT_FALSE(sine.is_nan());
    EXPECT_LE(abs(sine), Extended(1.0));
    EXPECT_EQ(varnosk::numeric::math_sin(0.0), Extended(0.0));
    EXPECT_EQ(varnosk::numeric::math_cos(0.0), Extended(1.0));
}

// The bits must be those of the rounded quotient of two rounded values, which a tangent rounded
// directly need not match. 1.5707963267948966 is only the double nearest pi/2, so its cosine is
// tiny but not zero and the division raises no fault.
TEST(MathFunctions, TangentIsTheSineOverTheCosine) {
    for (const double argument : {0.5, -1.2, 1.5707963267948966, 100.0}) {
        const Extended expected =
            varnosk::numeric::math_sin(argument) / varnosk::numeric::math_cos(argument);
        EXPECT_EQ(varnosk::numeric::math_tan(argument).bits(), expected.bits()) << argument;
    }
}

TEST(MathFunctions, ArcTangentOfTheInfinitiesIsAQuarterTurn) {
    // pi/2 rounded to 64 significant bits.
    const varnosk::numeric::ExtendedBits quarter_turn{0xC90FDAA22168C235, 0x3FFF};
    EXPECT_EQ(varnosk::numeric::math_atan(double_infinity).bits(), quarter_turn);
    // Negating the result checks the negative quarter turn against the same constant. Its biased
    // exponent 0x3FFF stands for 2^0, so the value is the significand over 2^63, about 1.5708.
    EXPECT_EQ((-varnosk::numeric::math_atan(-double_infinity)).bits(), quarter_turn);
    EXPECT_TRUE(varnosk::numeric::math_atan(double_nan).is_nan());
}

}  // namespace

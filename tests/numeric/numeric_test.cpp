// The numeric model: stores, truncation, the mathematical functions and the arithmetic faults.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "console/capture.hpp"
#include "numeric/extended.hpp"
#include "numeric/faults.hpp"
#include "numeric/math_functions.hpp"
#include "numeric/truncate.hpp"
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

TEST(Store, RoundsOnceStraightFromTheExtendedValue) {
    // 1 + 2^-24 + 2^-60 lies just above the midpoint of two floats; a detour through a 64-bit
    // real would land on the midpoint and round to even, giving 1.
    const Extended just_above_midpoint = Extended(1.0L + 0x1p-24L + 0x1p-60L);
    EXPECT_EQ(store(just_above_midpoint).bits(), bits_of(1.00000012f));
}

struct StoreCase {
    std::string_view name;
    long double value;
    float stored;
};

class StoreTable : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreTable, StoresTheNearestFloat) {
    EXPECT_EQ(store(Extended(GetParam().value)).bits(), bits_of(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(
    Numeric, StoreTable,
    testing::Values(StoreCase{"julian_day_at_quarter_steps", 2451545.3L, 2451545.25f},
                    StoreCase{"near_the_top_of_the_range", 3e38L, 3.0000000054977558e38f},
                    StoreCase{"largest_float_plus_less_than_half_a_step", 3.4028235e38L + 1e30L,
                              std::numeric_limits<float>::max()},
                    StoreCase{"tiny_becomes_zero_silently", 1e-46L, 0.0f},
                    StoreCase{"negative_zero_keeps_its_sign", -0.0L, -0.0f},
                    StoreCase{"subnormal_result", 1e-40L, 1e-40f}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Store, InfinityTimesTwoStaysAnInfinityWithoutAFault) {
    const Real32 stored = store(Extended(float_infinity) * 2.0f);
    EXPECT_TRUE(std::isinf(stored.value()));
    EXPECT_GT(stored.value(), 0.0f);
}

TEST(Store, NotANumberKeepsItsSign) {
    const Real32 stored = store(-Extended(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(stored.value()));
    EXPECT_TRUE(std::signbit(stored.value()));
}

struct TruncateCase {
    std::string_view name;
    long double value;
    std::int32_t whole;
    std::int16_t low_16;
};

class TruncateTable : public testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateTable, CutsTowardZeroKeepingTheLowBits) {
    const Extended step(GetParam().value);
    EXPECT_EQ(varnosk::numeric::truncate_toward_zero(step), GetParam().whole);
    EXPECT_EQ(varnosk::numeric::truncate_toward_zero_16(step), GetParam().low_16);
}

INSTANTIATE_TEST_SUITE_P(Numeric, TruncateTable,
                         testing::Values(TruncateCase{"positive_fraction", 2.9L, 2, 2},
                                         TruncateCase{"negative_fraction", -2.9L, -2, -2},
                                         TruncateCase{"beyond_16_bits", 40000.7L, 40000, -25536},
                                         TruncateCase{"beyond_32_bits", 3e9L, -1294967296, 24064},
                                         TruncateCase{"just_below_two_to_the_63", 0x1p63L - 1024.0L,
                                                      -1024, -1024}),
                         [](const auto& row) { return std::string(row.param.name); });

// Runs an operation and gives the kind of the fault it raised, or no value.
std::optional<FaultKind> fault_of(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const ArithmeticFault& fault) {
        return fault.kind();
    }
    return std::nullopt;
}

struct FaultCase {
    std::string_view name;
    std::function<void()> operation;
    FaultKind kind;
};

class FaultTable : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, HasNoResult) {
    EXPECT_EQ(fault_of(GetParam().operation), GetParam().kind);
}

const Extended zero(0.0f);
const Extended one(1.0f);
const Extended infinity(float_infinity);
const Extended not_a_number(std::numeric_limits<float>::quiet_NaN());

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
                  [] { (void)varnosk::numeric::truncate_toward_zero(Extended(-0x1p63L)); },
                  FaultKind::invalid_operation},
        FaultCase{"one_over_zero", [] { (void)(one / zero); }, FaultKind::division_by_zero},
        FaultCase{"minus_one_over_minus_zero", [] { (void)(-one / Extended(-0.0f)); },
                  FaultKind::division_by_zero},
        FaultCase{"store_above_the_largest_float", [] { (void)store(Extended(3.5e38)); },
                  FaultKind::overflow},
        FaultCase{"product_beyond_the_extended_range",
                  [] { (void)(Extended(1e4000L) * Extended(1e4000L)); }, FaultKind::overflow},
        FaultCase{"quotient_beyond_the_extended_range",
                  [] { (void)(Extended(1e4000L) / Extended(1e-4000L)); }, FaultKind::overflow}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Faults, NotANumbersAndInfinitiesPassThroughDefinedOperationsSilently) {
    EXPECT_EQ(fault_of([] { (void)store(not_a_number + one); }), std::nullopt);
    EXPECT_EQ(fault_of([] { (void)store(not_a_number / zero); }), std::nullopt);
    EXPECT_EQ(fault_of([] { (void)store(infinity + one); }), std::nullopt);
    EXPECT_EQ(fault_of([] { (void)store(one / infinity); }), std::nullopt);
    EXPECT_EQ(fault_of([] { (void)store(infinity / zero); }), std::nullopt);
}

TEST(Faults, NotANumberKeepsItsSignThroughAdditionAndSubtraction) {
    const Extended negative_nan = -not_a_number;
    EXPECT_TRUE(std::signbit(store(negative_nan + Extended(1.5708)).value()));
    EXPECT_TRUE(std::signbit(store(Extended(360.0f) - negative_nan).value()));
    EXPECT_TRUE(std::signbit(store(negative_nan * Extended(57.29577951)).value()));
}

TEST(Faults, ReportNamesTheKindAndTheDetail) {
    EXPECT_EQ(ArithmeticFault(FaultKind::overflow).report(), "arithmetic fault: overflow");
    EXPECT_EQ(ArithmeticFault(FaultKind::division_by_zero, "no planet has been chosen").report(),
              "arithmetic fault: division by zero; no planet has been chosen");
}

TEST(MathFunctions, SquareRootOfANegativeReportsAndGivesAPositiveNotANumber) {
    varnosk::console::CaptureSession session("");
    const long double root = varnosk::numeric::math_sqrt(-1.0).value();
    EXPECT_TRUE(std::isnan(root));
    EXPECT_FALSE(std::signbit(root));
    EXPECT_EQ(session.errors(), "sqrt: DOMAIN error\r\n");
}

TEST(MathFunctions, SquareRootOfNegativeNotANumberReportsToo) {
    varnosk::console::CaptureSession session("");
    const long double root = varnosk::numeric::math_sqrt(-double_nan).value();
    EXPECT_TRUE(std::isnan(root));
    EXPECT_FALSE(std::signbit(root));
    EXPECT_EQ(session.errors(), "sqrt: DOMAIN error\r\n");
}

TEST(MathFunctions, SquareRootOfZerosIsTheArgumentWithoutAMessage) {
    varnosk::console::CaptureSession session("");
    const long double negative = varnosk::numeric::math_sqrt(-0.0).value();
    EXPECT_EQ(negative, 0.0L);
    EXPECT_TRUE(std::signbit(negative));
    EXPECT_FALSE(std::signbit(varnosk::numeric::math_sqrt(0.0).value()));
    EXPECT_EQ(varnosk::numeric::math_sqrt(2.25).value(), 1.5L);
    EXPECT_EQ(session.errors(), "");
}

TEST(MathFunctions, TrigonometryGivesASilentNotANumberFromTwoToThe53) {
    varnosk::console::CaptureSession session("");
    for (const double argument : {1e16, 9007199254740992.0, -9007199254740992.0, double_infinity,
                                  -double_infinity, double_nan}) {
        for (const auto& function :
             {varnosk::numeric::math_sin, varnosk::numeric::math_cos, varnosk::numeric::math_tan}) {
            const long double result = function(argument).value();
            EXPECT_TRUE(std::isnan(result)) << argument;
            EXPECT_FALSE(std::signbit(result)) << argument;
        }
    }
    EXPECT_EQ(session.errors(), "");
}

TEST(MathFunctions, TrigonometryJustBelowTwoToThe53IsAnOrdinaryValue) {
    const long double sine = varnosk::numeric::math_sin(9e15).value();
    EXPECT_FALSE(std::isnan(sine));
    EXPECT_LE(std::fabs(sine), 1.0L);
    EXPECT_EQ(varnosk::numeric::math_sin(0.0).value(), 0.0L);
    EXPECT_EQ(varnosk::numeric::math_cos(0.0).value(), 1.0L);
}

TEST(MathFunctions, TangentIsTheSineOverTheCosine) {
    for (const double argument : {0.5, -1.2, 1.5707963267948966, 100.0}) {
        const long double expected = sinl(argument) / cosl(argument);
        EXPECT_EQ(varnosk::numeric::math_tan(argument).value(), expected) << argument;
    }
}

TEST(MathFunctions, ArcTangentOfTheInfinitiesIsAQuarterTurn) {
    const long double quarter_turn = 1.5707963267948966192313216916397514L;
    EXPECT_EQ(varnosk::numeric::math_atan(double_infinity).value(), quarter_turn);
    EXPECT_EQ(varnosk::numeric::math_atan(-double_infinity).value(), -quarter_turn);
    EXPECT_TRUE(std::isnan(varnosk::numeric::math_atan(double_nan).value()));
}

}  // namespace

// The store of a number read from standard input into its 32-bit field.
#include "numeric/read_store.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// Checks the reader's store at the edges of the float range, where it departs from rounding to
// nearest. A magnitude of 2^128 becomes an infinity instead of a fault, anything under it stays at
// the largest float, and anything under the smallest denormal becomes a signed zero.
constexpr std::uint32_t plus_infinity = 0x7F800000;
constexpr std::uint32_t minus_zero = 0x80000000;
constexpr std::uint32_t largest_float = 0x7F7FFFFF;

struct StoreCase {
    std::string_view name;
    varnosk::numeric::Extended value;
    std::uint32_t bits;
};

varnosk::numeric::Extended wide(double value) {
    return varnosk::numeric::Extended(value);
}

// GoogleTest finds this overload through the type's namespace and prints the case name in failures
// instead of the raw bytes.
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

// The largest float is 2^128 - 2^104, so 2^128 - 2^103 is exactly halfway to 2^128 and is still
// held down. Just below 2^127, by contrast, the value rounds up to 7F000000, which is 2^127:
// ordinary values are not cut. The differences are formed in extended precision because 2^128 -
// 2^64 needs 64 significant bits.
const StoreCase store_cases[] = {
    {                    "TwoTo128",                            wide(0x1p128), plus_infinity},
    {           "JustBelowTwoTo128",             wide(0x1p128) - wide(0x1p64), largest_float},
    {      "HalfwayAboveTheLargest",         -(wide(0x1p128) - wide(0x1p103)),    0xFF7FFFFF},
    {                    "TwoTo127",                            wide(0x1p127),    0x7F000000},
    {           "JustBelowTwoTo127",             wide(0x1p127) - wide(0x1p63),    0x7F000000},
    {            "SmallestDenormal",                           wide(0x1p-149),    0x00000001},
    {"JustBelowTheSmallestDenormal",       -(wide(0x1p-149) - wide(0x1p-170)),    minus_zero},
    {      "NotANumberKeepsItsSign", -varnosk::numeric::Extended::quiet_nan(),    0xFFC00000},
};

class StoreReadValue : public testing::TestWithParam<StoreCase> {};
TEST_P(StoreReadValue, StoresByTheReadersRule) {
    EXPECT_EQ(varnosk::numeric::store_read_value(GetParam().value).bits(), GetParam().bits);
}
INSTANTIATE_TEST_SUITE_P(Cases, StoreReadValue, testing::ValuesIn(store_cases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

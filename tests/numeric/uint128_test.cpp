// The portable 128-bit integer against the compiler's unsigned __int128 where there is one, and
// on values whose results are known everywhere (the 32-bit targets, which have no built-in).
#include "numeric/uint128.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using varnosk::numeric::PortableUint128;
namespace portable = varnosk::numeric::portable;

// Tests 128-bit arithmetic in two layers. Fixed cases with worked results run in every build;
// where the compiler has its own 128-bit type, pseudo-random operand pairs also go through both
// types and the results are compared. Values are written as a high word followed by a low word,
// and unsigned results wrap modulo 2^128.
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

TEST(PortableUint128, KnownResultsAtTheCarriesAndTheWordEdges) {
    // (2^64 - 1)^2 is 2^128 - 2^65 + 1, which is a high word of 2^64 - 2 and a low word of 1.
    EXPECT_EQ(PortableUint128::product(all_ones, all_ones), PortableUint128(all_ones - 1, 1));
    EXPECT_EQ(PortableUint128(0, all_ones) + 1, PortableUint128(1, 0));
    EXPECT_EQ(PortableUint128(1, 0) - 1, PortableUint128(0, all_ones));
    EXPECT_EQ(PortableUint128(0) - 1, PortableUint128(all_ones, all_ones));
    EXPECT_EQ(PortableUint128(1) << 127, PortableUint128(std::uint64_t{1} << 63, 0));
    // Shifts by 64 and by 0 are the awkward counts for a pair of words: shifting one 64-bit word
    // by 64 is undefined in C++, so neither count may reach a word as such a shift.
    EXPECT_EQ(PortableUint128(1) << 64, PortableUint128(1, 0));
    EXPECT_EQ(PortableUint128(3, 5) << 0, PortableUint128(3, 5));
    EXPECT_EQ(PortableUint128(std::uint64_t{1} << 63, 0) >> 127, PortableUint128(1));
    EXPECT_EQ(PortableUint128(6, 0) >> 65, PortableUint128(3));
    EXPECT_EQ(PortableUint128(1, 0) / 3, PortableUint128(0x5555555555555555));
    EXPECT_LT(PortableUint128(0, all_ones), PortableUint128(1, 0));
    // The conversion keeps the low 32 bits: the high word 7 and bit 32 of the low word both drop
    // out.
    EXPECT_EQ(static_cast<unsigned>(PortableUint128(7, 0x100000009)), 9U);
    EXPECT_EQ(portable::sign_extended(-2), PortableUint128(all_ones, all_ones - 1));
    EXPECT_EQ(portable::multiply_signed_words(-3, 5), portable::sign_extended(-15));
    EXPECT_EQ(portable::arithmetic_shift_right(portable::sign_extended(-64), 3),
              portable::sign_extended(-8));
    // The sign comes from bit 127. Here it fills the vacated high word while the old high word
    // moves down. In the next case bit 127 is clear, so the top bit that lands in the low word
    // must not be taken for a sign.
    EXPECT_EQ(portable::arithmetic_shift_right(PortableUint128(all_ones, 0), 64),
              PortableUint128(all_ones, all_ones));
    EXPECT_EQ(portable::arithmetic_shift_right(PortableUint128(1, 0), 1),
              PortableUint128(std::uint64_t{1} << 63));
}

#if defined(__SIZEOF_INT128__)

// The marker keeps pedantic builds from complaining about a type outside the standard.
__extension__ typedef unsigned __int128 Builtin;
__extension__ typedef __int128 BuiltinSigned;

PortableUint128 portable_of(Builtin value) {
    return {static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value)};
}

// Words that reach the carries: random ones, and ones near 0 and 2^64 in either word.
Builtin draw(std::uint64_t& state) {
    // The lambda holds the caller's state by reference, so successive draws continue one sequence
    // that wraps modulo 2^64.
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state;
    };
    // The top three bits choose among eight kinds; in a generator of this form the low bits repeat
    // with short periods. Kind 0 clears the high word, kind 1 fills it with ones, and kind 2 puts
    // the low word within 16 of 2^64. The other five leave both words random.
    const std::uint64_t kind = next() >> 61;
    const std::uint64_t high = kind == 0 ? 0 : kind == 1 ? all_ones : next();
    const std::uint64_t low = kind == 2 ? all_ones - (next() >> 60) : next();
    return (Builtin{high} << 64) | low;
}

TEST(PortableUint128, EveryOperationAsTheBuiltinType) {
    std::uint64_t state = 1;
    for (int i = 0; i < 200000; ++i) {
        const Builtin a = draw(state);
        const Builtin b = draw(state);
        // The count stays within 0 to 127, since shifting the built-in type by 128 or more is
        // undefined.
        const int shift = static_cast<int>(static_cast<std::uint64_t>(b) % 128);
        const PortableUint128 pa = portable_of(a);
        const PortableUint128 pb = portable_of(b);
        ASSERT_EQ(pa + pb, portable_of(a + b));
        ASSERT_EQ(pa - pb, portable_of(a - b));
        ASSERT_EQ(pa * pb, portable_of(a * b));
        ASSERT_EQ(pa << shift, portable_of(a << shift));
        ASSERT_EQ(pa >> shift, portable_of(a >> shift));
        ASSERT_EQ(pa | pb, portable_of(a | b));
        ASSERT_EQ(pa & pb, portable_of(a & b));
        ASSERT_EQ(pa ^ pb, portable_of(a ^ b));
        ASSERT_EQ(~pa, portable_of(~a));
        ASSERT_EQ(pa < pb, a < b);
        ASSERT_EQ(pa == pb, a == b);
        const auto word_a = static_cast<std::uint64_t>(a);
        const auto word_b = static_cast<std::uint64_t>(b >> 64);
        // One factor is widened before multiplying. Two 64-bit factors would give a product
        // already cut to 64 bits.
        ASSERT_EQ(PortableUint128::product(word_a, word_b), portable_of(Builtin{word_a} * word_b));
        const auto signed_a = static_cast<std::int64_t>(word_a);
        const auto signed_b = static_cast<std::int64_t>(word_b);
        // Even (-2^63)^2 is 2^126, so the signed product fits and the built-in side does not
        // overflow.
        ASSERT_EQ(portable::multiply_signed_words(signed_a, signed_b),
                  portable_of(static_cast<Builtin>(BuiltinSigned{signed_a} * signed_b)));
        ASSERT_EQ(portable::arithmetic_shift_right(pa, shift),
                  portable_of(static_cast<Builtin>(static_cast<BuiltinSigned>(a) >> shift)));
        // Division by zero is undefined for the built-in type, so there would be no reference
        // result to compare with.
        if (b != 0) {
            ASSERT_EQ(pa / pb, portable_of(a / b));
        }
    }
}

#endif

}  // namespace

// Whole-turn reductions: a remainder where the steps are exact, strides where they round.
#include "planets/turn_reduction.hpp"

#include <cmath>
#include <cstdint>

namespace varnosk::planets {

using numeric::Extended;
using numeric::Real32;
using numeric::store;

namespace {

constexpr float full_turn_degrees = 360.0f;
constexpr float zero_degrees = 0.0f;

// Below 2^27 a float is a multiple of 8 or of a finer power of two, and so is 360: every turn
// taken toward zero is exact, and the steps end on the exact remainder.
constexpr float exact_turns_limit_degrees = 134217728.0f;

// A turn taken toward zero from a positive magnitude. Rounding to nearest is symmetric, so this
// is also the step n + 360 on the negative angle of the same magnitude, with the sign turned.
Real32 turn_toward_zero(Real32 magnitude_degrees) {
    return store(Extended(magnitude_degrees) - full_turn_degrees);
}

// The whole value of a float of 2^27 or more, below 2^63.
std::int64_t whole(Real32 value) {
    return static_cast<std::int64_t>(value.value());
}

// Takes turns toward zero from a positive magnitude, as the single steps would, until it lies
// below 2^27 or a step leaves it unchanged.
//
// In a binade [2^k, 2^(k+1)) whose spacing u is 16 or more, n is j u for a whole j, and a step
// gives (j - 360 / u) rounded to a whole number, times u, as long as n - 360 stays in the
// binade. That depends on j only when 360 / u ends in one half (u = 16: 22.5, a tie that goes
// to the even one of j - 22 and j - 23), and after one step j is even. From the second step on
// every step in the binade therefore takes off the same amount, and one stride stands for all
// of them; the step that leaves the binade is taken singly again.
Real32 take_turns_to_exact_range(Real32 magnitude_degrees) {
    while (magnitude_degrees.value() >= exact_turns_limit_degrees) {
        const Real32 first = turn_toward_zero(magnitude_degrees);
        if (first.bits() == magnitude_degrees.bits()) {
            return magnitude_degrees;  // the turn no longer shows: 2^33 and beyond, an infinity
        }
        int exponent = 0;
        static_cast<void>(std::frexp(magnitude_degrees.value(), &exponent));
        const std::int64_t binade_floor = std::int64_t{1} << (exponent - 1);
        if (whole(first) < binade_floor) {
            magnitude_degrees = first;
            continue;
        }
        const Real32 second = turn_toward_zero(first);
        const std::int64_t stride = whole(first) - whole(second);
        std::int64_t remaining = whole(second);
        constexpr std::int64_t turn = 360;
        if (remaining - turn >= binade_floor) {
            const std::int64_t steps_in_binade = (remaining - turn - binade_floor) / stride + 1;
            remaining -= steps_in_binade * stride;
        }
        // A multiple of the binade's spacing within the binade: a float, exactly.
        magnitude_degrees = Real32(static_cast<float>(remaining));
    }
    return magnitude_degrees;
}

}  // namespace

Real32 subtract_turns_while_above_full_turn(Real32 angle_degrees) {
    if (!(Extended(angle_degrees) > full_turn_degrees)) {
        return angle_degrees;
    }
    const Real32 magnitude_degrees = take_turns_to_exact_range(angle_degrees);
    if (magnitude_degrees.value() >= exact_turns_limit_degrees) {
        return magnitude_degrees;
    }
    const long double remainder_degrees =
        std::fmod(Extended(magnitude_degrees).value(), Extended(full_turn_degrees).value());
    if (remainder_degrees == 0) {
        return Real32(full_turn_degrees);  // the last step lands on 360, which is not above 360
    }
    return store(Extended(remainder_degrees));
}

Real32 add_turns_while_negative(Real32 angle_degrees) {
    if (!(Extended(angle_degrees) < zero_degrees)) {
        return angle_degrees;
    }
    const Real32 magnitude_degrees = take_turns_to_exact_range(store(-Extended(angle_degrees)));
    if (magnitude_degrees.value() >= exact_turns_limit_degrees) {
        return store(-Extended(magnitude_degrees));
    }
    const long double remainder_degrees =
        std::fmod(Extended(magnitude_degrees).value(), Extended(full_turn_degrees).value());
    if (remainder_degrees == 0) {
        return Real32(zero_degrees);  // -360 + 360 is +0
    }
    // The last step, from -remainder, is the one that can round: -1e-9 + 360 stores 360.
    return store(-Extended(remainder_degrees) + full_turn_degrees);
}

}  // namespace varnosk::planets

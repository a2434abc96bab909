// Whole-step reductions: a remainder where the steps are exact, strides where they round.
#include "numeric/whole_steps.hpp"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "numeric/truncate.hpp"

namespace varnosk::numeric {

namespace {

// Below 2^27 a float is a multiple of 8 or of a finer power of two, and so is the step: every
// step taken toward zero is exact, and the steps end on the exact remainder.
constexpr float exact_steps_limit = 134217728.0f;

// A step toward zero from a positive magnitude. Rounding to nearest is symmetric, so this is
// also the step value + step on the negative value of the same magnitude, with the sign turned.
Real32 step_toward_zero(Real32 magnitude, float step) {
    return store(Extended(magnitude) - step);
}

// The exponent k of the binade [2^k, 2^(k+1)) of a normal positive float.
int binade_exponent(Real32 value) {
    return static_cast<int>((value.bits() >> 23) & 0xFF) - 127;
}

// The whole value of a float of 2^27 or more, below 2^63.
std::int64_t whole(Real32 value) {
    return static_cast<std::int64_t>(value.value());
}

// Takes steps toward zero from a positive magnitude, as the single steps would, until it lies
// below 2^27 or a step leaves it unchanged.
//
// In a binade [2^k, 2^(k+1)) whose spacing u is 16 or more, the value is j u for a whole j, and
// a step gives (j - step / u) rounded to a whole number, times u, as long as the result stays in
// the binade. That depends on j only when step / u ends in one half (a tie that goes to the even
// neighbour), and after one step j is even. From the second step on every step in the binade
// therefore takes off the same amount, and one stride stands for all of them; the step that
// leaves the binade is taken singly again.
Real32 take_steps_to_exact_range(Real32 magnitude, float step) {
    const auto whole_step = static_cast<std::int64_t>(step);
    while (magnitude.value() >= exact_steps_limit) {
        const Real32 first = step_toward_zero(magnitude, step);
        if (first.bits() == magnitude.bits()) {
            return magnitude;  // the step no longer shows, or an infinity
        }
        const std::int64_t binade_floor = std::int64_t{1} << binade_exponent(magnitude);
        if (whole(first) < binade_floor) {
            magnitude = first;
            continue;
        }
        const Real32 second = step_toward_zero(first, step);
        const std::int64_t stride = whole(first) - whole(second);
        std::int64_t remaining = whole(second);
        if (remaining - whole_step >= binade_floor) {
            const std::int64_t steps_in_binade =
                (remaining - whole_step - binade_floor) / stride + 1;
            remaining -= steps_in_binade * stride;
        }
        // A multiple of the binade's spacing within the binade: a float, exactly.
        magnitude = Real32(static_cast<float>(remaining));
    }
    return magnitude;
}

// The remainder of an exact magnitude below 2^27 by the step, exactly. The magnitude has 24
// significant bits, so its quotient by a whole step lies further from the next whole number
// than 2^-24 of itself, and the extended quotient truncates to the exact whole quotient; the
// product of that (below 2^24) and the step, and the difference, are exact as well.
Extended exact_remainder(Real32 magnitude, float step) {
    const Extended whole_quotient(truncate_toward_zero(Extended(magnitude) / step));
    return Extended(magnitude) - whole_quotient * step;
}

void check_step(float step) {
    assert(step > 0.0f && step < 0x1p24f && static_cast<std::int32_t>(step) % 8 == 0 &&
           static_cast<float>(static_cast<std::int32_t>(step)) == step);
    static_cast<void>(step);
}

}  // namespace

Real32 subtract_steps_while_above(Real32 value, float step) {
    check_step(step);
    if (!(Extended(value) > step)) {
        return value;
    }
    const Real32 magnitude = take_steps_to_exact_range(value, step);
    if (magnitude.value() >= exact_steps_limit) {
        return magnitude;
    }
    const Extended remainder = exact_remainder(magnitude, step);
    if (remainder.is_zero()) {
        return Real32(step);  // the last step lands on the step itself, which is not above it
    }
    return store(remainder);
}

Real32 add_steps_while_negative(Real32 value, float step) {
    check_step(step);
    if (!(Extended(value) < 0.0f)) {
        return value;
    }
    const Real32 magnitude = take_steps_to_exact_range(store(-Extended(value)), step);
    if (magnitude.value() >= exact_steps_limit) {
        return store(-Extended(magnitude));
    }
    const Extended remainder = exact_remainder(magnitude, step);
    if (remainder.is_zero()) {
        return Real32(0.0f);  // -step + step is +0
    }
    // The last step, from -remainder, is the one that can round: -1e-9 + 360 stores 360.
    return store(-remainder + step);
}

}  // namespace varnosk::numeric

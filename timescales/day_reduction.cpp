// Bringing a time in hours into the day by whole steps of 24 hours.
//
// Repeating the steps one by one can take some 18 million of them for a value near 2^29 hours,
// so the runs of steps that follow a fixed pattern are taken in one go, to the very value the
// single steps reach. In 32-bit floats a step of 24 hours from a magnitude m behaves by the
// spacing of floats around m:
//   m <= 2^27          spacing 8 or finer: every step is exact.
//   2^27 < m <= 2^28   spacing 16: m - 24 is a tie and goes to the even neighbour, so from a
//                      multiple of 32 every step moves 32.
//   2^28 <= m < 2^29   spacing 32: m - 24 rounds to m - 32.
//   m >= 2^29          spacing 64 or more: m - 24 rounds back to m; the step does not move.
// Rounding to nearest is symmetric in the sign, so steps toward zero from a negative value are
// the mirror image of those from its magnitude.
#include "timescales/day_reduction.hpp"

#include <cmath>

namespace varnosk::timescales {

using numeric::Extended;
using numeric::Real32;
using numeric::store;

namespace {

constexpr float hours_per_day = 24.0f;
constexpr float two_days_hours = 48.0f;
constexpr float three_days_hours = 72.0f;
constexpr float exact_steps_limit = 0x1p27f;
constexpr float tie_steps_limit = 0x1p28f;
constexpr float moving_steps_limit = 0x1p29f;
constexpr float tie_step_hours = 32.0f;

// The magnitude that steps of 24 hours toward zero reach from a positive stored magnitude,
// leaving at least two days for the single steps to finish, or the magnitude itself where no
// run of steps can be skipped.
float skip_regular_steps(float magnitude) {
    if (!(magnitude < moving_steps_limit)) {
        return magnitude;
    }
    if (magnitude >= tie_steps_limit) {
        // Every float of this range is a multiple of 32, and each step lands on the next one.
        magnitude = tie_steps_limit;
    }
    if (magnitude > exact_steps_limit && std::fmod(magnitude, tie_step_hours) == 0.0f) {
        // From an even multiple of 16 each tie goes 32 down, to the next even one.
        magnitude = exact_steps_limit;
    }
    if (magnitude <= exact_steps_limit && magnitude >= three_days_hours) {
        // Exact steps keep the remainder by 24; two days of them are left to the single steps.
        magnitude = store(Extended(two_days_hours) + std::fmod(magnitude, hours_per_day)).value();
    }
    return magnitude;
}

}  // namespace

Real32 add_days_while_negative(Real32 hours) {
    Real32 value = hours;
    while (Extended(value) < 0.0f) {
        value = store(-Extended(skip_regular_steps(store(-Extended(value)).value())));
        const Real32 next = store(Extended(value) + hours_per_day);
        if (Extended(next) == Extended(value)) {
            break;
        }
        value = next;
    }
    return value;
}

Real32 subtract_days_while_above_day(Real32 hours) {
    Real32 value = hours;
    while (Extended(value) > hours_per_day) {
        value = Real32(skip_regular_steps(value.value()));
        const Real32 next = store(Extended(value) - hours_per_day);
        if (Extended(next) == Extended(value)) {
            break;
        }
        value = next;
    }
    return value;
}

}  // namespace varnosk::timescales

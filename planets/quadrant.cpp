// The quadrant rule.
#include "planets/quadrant.hpp"

namespace varnosk::planets {

using numeric::Extended;
using numeric::Real32;
using numeric::store;

Real32 place_in_quadrant(Real32 y, Real32 x, Real32 angle_degrees) {
    constexpr float zero = 0.0f;
    constexpr float half_turn_degrees = 180.0f;

    float lower_bound_degrees = 0.0f;
    if (Extended(y) > zero && Extended(x) > zero) {
        lower_bound_degrees = 0.0f;
    } else if (Extended(y) > zero && Extended(x) < zero) {
        lower_bound_degrees = 90.0f;
    } else if (Extended(y) < zero && Extended(x) < zero) {
        lower_bound_degrees = 180.0f;
    } else if (Extended(y) < zero && Extended(x) > zero) {
        lower_bound_degrees = 270.0f;
    }

    while (Extended(angle_degrees) < lower_bound_degrees) {
        const Real32 turned = store(Extended(angle_degrees) + half_turn_degrees);
        // An arc tangent is never far enough below zero for a half turn to vanish in it; an
        // angle where it does (an infinity) would otherwise never end the loop.
        if (turned.bits() == angle_degrees.bits()) {
            break;
        }
        angle_degrees = turned;
    }
    return angle_degrees;
}

}  // namespace varnosk::planets

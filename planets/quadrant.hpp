// The quadrant rule that turns an arc tangent into a full-circle angle.
#pragma once

#include "numeric/extended.hpp"

namespace varnosk::planets {

/// The arc tangent of y / x, in degrees, moved into the quadrant of the point (x, y): 0 to 360.
///
/// The quadrant comes from strict signs: y > 0 and x > 0 is 0 to 90, y > 0 and x < 0 90 to 180,
/// y < 0 and x < 0 180 to 270, y < 0 and x > 0 270 to 360, anything else (y zero, or x zero)
/// 0 to 90. Half turns are added, each sum stored, while the angle is below the lower bound, so
/// -0.000001 in the fourth quadrant becomes 180 and then 360. A sign test on a not-a-number is
/// an invalid operation.
[[nodiscard]] numeric::Real32 place_in_quadrant(numeric::Real32 y, numeric::Real32 x,
                                                numeric::Real32 angle_degrees);

}  // namespace varnosk::planets

// The Sun's geocentric position.
#include "planets/sun.hpp"

#include "numeric/extended.hpp"
#include "planets/heliocentric.hpp"
#include "planets/planet_ra_dec.hpp"

namespace varnosk::planets {

using numeric::Extended;
using numeric::Real32;
using numeric::store;

namespace {
constexpr float full_turn_degrees = 360.0f;
constexpr float half_turn_degrees = 180.0f;
}  // namespace

void compute_sun_equatorial(state::DialogueState& state) {
    place_earth_in_orbit(state);
    // The Earth's longitude lies in [0, 360], so one turn off is the only correction.
    state.geo_longitude_degrees =
        store(Extended(state.earth_longitude_degrees) + half_turn_degrees);
    if (Extended(state.geo_longitude_degrees) > full_turn_degrees) {
        state.geo_longitude_degrees =
            store(Extended(state.geo_longitude_degrees) - full_turn_degrees);
    }
    state.geo_latitude_degrees = Real32(0.0f);
    state.obliquity_degrees = Real32(epoch_obliquity_degrees);
    equatorial_from_ecliptic(state);
}

}  // namespace varnosk::planets

// A planet's mean orbital elements of the 1990 epoch, and the table of the five planets.
#pragma once

#include <cstdint>

#include "numeric/extended.hpp"

namespace varnosk::planets {

/// A planet's menu number: 1 mercury, 2 venus, 3 mars, 4 jupiter, 5 saturn.
using PlanetId = std::int16_t;

/// One planet's seven mean elements, each a 32-bit float.
struct OrbitalElements {
    numeric::Real32 period_years;                  ///< orbital period, tropical years
    numeric::Real32 epoch_longitude_degrees;       ///< mean longitude at the epoch
    numeric::Real32 perihelion_longitude_degrees;  ///< longitude of perihelion
    numeric::Real32 eccentricity;                  ///< eccentricity of the orbit
    numeric::Real32 semi_major_axis_au;            ///< semi-major axis
    numeric::Real32 inclination_degrees;           ///< inclination to the ecliptic
    numeric::Real32 node_longitude_degrees;        ///< longitude of the ascending node
};

}  // namespace varnosk::planets

// A planet's mean orbital elements of the 1990 epoch, the table of the five planets and the
// constants of the Earth's orbit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numeric/extended.hpp"
#include "state/dialogue_state.hpp"

namespace varnosk::planets {

using state::OrbitalElements;
using state::PlanetId;

constexpr PlanetId first_planet = 1;
constexpr PlanetId last_planet = 5;

namespace detail {

constexpr OrbitalElements elements(float period_years, float epoch_longitude_degrees,
                                   float perihelion_longitude_degrees, float eccentricity,
                                   float semi_major_axis_au, float inclination_degrees,
                                   float node_longitude_degrees) {
    using numeric::Real32;
    return {Real32(period_years),
            Real32(epoch_longitude_degrees),
            Real32(perihelion_longitude_degrees),
            Real32(eccentricity),
            Real32(semi_major_axis_au),
            Real32(inclination_degrees),
            Real32(node_longitude_degrees)};
}

}  // namespace detail

/// The mean elements of the five planets, in menu order: mercury is row 0, saturn row 4.
///
/// Each decimal is the shortest one that gives its 32-bit float: 60.750645 is the float
/// 60.75064468383789.
inline constexpr std::array<OrbitalElements, 5> planet_element_table = {
    // clang-format off
    //               period     epoch       perihelion  eccentr.   axis (au)  incl.       node
    detail::elements( 0.240852f,  60.750645f,  77.299835f, 0.205633f, 0.387099f,  7.00454f,   48.21274f),
    detail::elements( 0.615211f,  88.45586f,  131.43024f,  0.006778f, 0.723332f,  3.394535f,  76.58982f),
    detail::elements( 1.880932f, 240.73947f,  335.87494f,  0.093396f, 1.523688f,  1.849736f,  49.48031f),
    detail::elements(11.863075f,  90.63818f,   14.170747f, 0.048482f, 5.202561f,  1.303613f, 100.35314f),
    detail::elements(29.471361f, 287.69003f,   92.861404f, 0.055581f, 9.554747f,  2.48898f,  113.57614f),
    // clang-format on
};

/// The names of the five planets, in menu order like their elements: the menu shows them and
/// the records name the planet chosen by them.
inline constexpr std::array<std::string_view, 5> planet_names = {"mercury", "venus", "mars",
                                                                 "jupiter", "saturn"};

/// The name of a planet, for a PlanetId from 1 to 5.
[[nodiscard]] constexpr std::string_view name_of(PlanetId planet) {
    return planet_names[static_cast<std::size_t>(planet - first_planet)];
}

/// The row of a planet, for a PlanetId from 1 to 5.
[[nodiscard]] constexpr const OrbitalElements& elements_of(PlanetId planet) {
    return planet_element_table[static_cast<std::size_t>(planet - first_planet)];
}

// The Earth's orbit, in 64-bit reals: the ecliptic is its plane, so it has no inclination or
// node, and its semi-major axis of 1 au is folded into the orbit factor.
constexpr double earth_period_years = 1.00004;
constexpr double earth_epoch_longitude_degrees = 99.403308;
constexpr double earth_perihelion_longitude_degrees = 102.768413;
constexpr double earth_eccentricity = 0.016713;
/// The amplitude of the Earth's equation of centre, (360 / 3.1415927) * 0.016713 in 64 bits.
constexpr double earth_centre_amplitude_degrees = 1.9151686977118325;
/// a (1 - e^2) with a = 1 au: 1 - 0.016713^2.
constexpr double earth_orbit_factor_au = 0.999720675631;

}  // namespace varnosk::planets

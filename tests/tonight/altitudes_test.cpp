// The altitudes of a chart of the night: the same steps as the search, so that each curve
// crosses the horizon at the second that the night's events give.
#include <gtest/gtest.h>

#include <vector>

#include "numeric/extended.hpp"
#include "tonight/night.hpp"

namespace {

using varnosk::numeric::Extended;
using varnosk::numeric::Real32;
using namespace varnosk::tonight;

// Compares the altitudes computed for chosen moments with the events that compute_night finds for
// the same request. Both work from the same place, date and zone, so a crossing must separate the
// two sides of the horizon to the second, and a transit must give the same altitude bit for bit. A
// second test checks how the results are laid out: by body first, then by moment in the order
// asked for.
struct Place {
    float latitude_degrees;
    float longitude_degrees;
    CivilDate date;
    // Minutes ahead of universal time, negative to the west: -300 is five hours behind, 630 ten
    // and a half hours ahead.
    int zone_minutes;
};

// An ordinary night, the southern hemisphere with a half-hour zone, and a polar summer.
const std::vector<Place> places = {
    { 40.0f, -75.0f, {1997, 6, 16}, -300},
    {-34.9f, 138.6f,  {2024, 3, 1},  630},
    { 69.6f,  18.9f, {2030, 6, 21},  120},
};

TEST(AltitudesAt, CrossTheHorizonAtTheNightsSecondsAndPeakAtItsTransits) {
    for (const Place& place : places) {
        const NightRequest request{Real32(place.latitude_degrees), Real32(place.longitude_degrees),
                                   place.date, place.zone_minutes};
        const Night night = compute_night(request);
        for (const PlanetNight& planet : night.planets) {
            // The planet's enumerator doubles as its row in the altitudes. Row 0 is the sun, as
            // the sun checks below rely on, so renumbering the enumeration would compare the wrong
            // bodies.
            const auto body = static_cast<std::size_t>(planet.planet);
            // A body that does not cross the horizon has no entries here, and then nothing is
            // checked for it.
            for (const Crossing& crossing : planet.horizon.crossings) {
                const auto altitudes =
                    altitudes_at(request, {crossing.seconds - 1, crossing.seconds});
                const Extended horizon(planet_horizon_degrees);
                // A crossing's second is the first one on the new side. For a rising, the altitude
                // one second earlier must not be above the horizon; for a setting it still must
                // be. An altitude exactly on the horizon counts as not above.
                EXPECT_EQ(Extended(altitudes[body][0]) > horizon, !crossing.upward)
                    << planet.name << " at " << crossing.seconds;
                EXPECT_EQ(Extended(altitudes[body][1]) > horizon, crossing.upward)
                    << planet.name << " at " << crossing.seconds;
            }
            for (const Transit& transit : planet.transits) {
                const auto altitudes = altitudes_at(request, {transit.seconds});
                // Equal bits, not nearly equal values: this holds as long as both paths do the
                // same arithmetic in the same order with the same rounding.
                EXPECT_EQ(altitudes[body][0].bits(), transit.altitude_degrees.bits())
                    << planet.name << " at " << transit.seconds;
            }
        }
        for (const Crossing& crossing : night.sun.horizon.crossings) {
            const auto altitudes = altitudes_at(request, {crossing.seconds - 1, crossing.seconds});
            // The sun is measured against a horizon constant of its own, not the one used for
            // planets.
            EXPECT_EQ(Extended(altitudes[0][1]) > Extended(sun_horizon_degrees), crossing.upward);
            EXPECT_NE(Extended(altitudes[0][0]) > Extended(sun_horizon_degrees), crossing.upward);
        }
    }
}

TEST(AltitudesAt, GivesOneValuePerMomentInTheirOrder) {
    const NightRequest request{
        Real32(40.0f), Real32(-75.0f), {1997, 6, 16},
          -300
    };
    const auto forward = altitudes_at(request, {0, 43200, 86400});
    // The same moments reversed. Equal results show that a value depends on its moment alone and
    // not on those computed before it.
    const auto backward = altitudes_at(request, {86400, 43200, 0});
    for (std::size_t body = 0; body < forward.size(); ++body) {
        // An assertion that ends the test at once, because the loop below would index past the end
        // of a shorter row.
        ASSERT_EQ(forward[body].size(), 3U);
        for (std::size_t index = 0; index < 3; ++index) {
            // Index 0 pairs with 2, both being moment 0, and the middle moment pairs with itself.
            EXPECT_EQ(forward[body][index].bits(), backward[body][2 - index].bits());
        }
    }
    // With no moments the sun's row still exists and is empty.
    EXPECT_TRUE(altitudes_at(request, {})[0].empty());
}

}  // namespace

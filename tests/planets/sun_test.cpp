// The Sun's position from the Earth's orbit, against an independent ephemeris.
#include "planets/sun.hpp"

#include <gtest/gtest.h>

#include "planets/planet_ra_dec.hpp"
#include "state/dialogue_state.hpp"
#include "support/capture.hpp"

namespace {

using varnosk::numeric::Real32;
using varnosk::planets::compute_sun_equatorial;
using varnosk::state::DialogueState;

struct SunCase {
    float days_since_epoch;  // exact multiples of a quarter day
    double ra_hours;         // PyEphem 4.1.4, geocentric, astrometric, equinox 1990.0
    double dec_degrees;
};

// The elements are those of the equinox of 1990, so the Sun's longitude is counted from it, as
// the planets' are. The mean orbit with its one-term equation of centre then stays within
// 0.02 degrees of declination and 0.003 hours of right ascension from 1965 to 2030.
constexpr double dec_tolerance_degrees = 0.02;
constexpr double ra_tolerance_hours = 0.003;

class SunPosition : public testing::TestWithParam<SunCase> {};

TEST_P(SunPosition, IsWithinTheMeanSunsErrorOfTheEphemeris) {
    const SunCase& c = GetParam();
    DialogueState state{};
    state.days_since_epoch = Real32(c.days_since_epoch);
    compute_sun_equatorial(state);
    double ra_difference = state.planet_ra_hours.widened() - c.ra_hours;
    // 23.99 and 0.01 hours are neighbours.
    ra_difference -= 24.0 * static_cast<double>(static_cast<int>(ra_difference / 12.0));
    EXPECT_NEAR(ra_difference, 0.0, ra_tolerance_hours);
    EXPECT_NEAR(state.planet_dec_degrees.widened(), c.dec_degrees, dec_tolerance_degrees);
    EXPECT_EQ(state.geo_latitude_degrees.value(), 0.0f);
    EXPECT_EQ(state.obliquity_degrees.value(), varnosk::planets::epoch_obliquity_degrees);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, SunPosition,
    testing::Values(SunCase{1.0f, 18.7474370720146, -23.040317251716818},     // 1990-01-01
                    SunCase{2723.5f, 5.587699524290119, 23.317958625358813},  // 1997-06-15
                    SunCase{7384.5f, 23.968782847654076, -0.20319598519465354},
                    SunCase{12684.75f, 11.98387541648093, 0.10547543506959658},
                    SunCase{-8776.0f, 17.94592336855, -23.44167576055991},  // 1965-12-21
                    SunCase{14823.25f, 8.728101105735295, 18.135499758919646}));

TEST(SunPosition, SaysNothing) {
    varnosk::console::CaptureSession capture("");
    DialogueState state{};
    state.days_since_epoch = Real32(2723.5f);
    compute_sun_equatorial(state);
    EXPECT_EQ(capture.output(), "");
}

}  // namespace

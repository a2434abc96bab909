// One night's events in-process: the Sun and the five planets sampled, bisected and judged, and
// the night's JSON record.
#include <benchmark/benchmark.h>

#include "bench/fastest.hpp"
#include "numeric/extended.hpp"
#include "tonight/night.hpp"

namespace {

using namespace varnosk;

tonight::NightRequest request_of(float latitude, float longitude, tonight::CivilDate date,
                                 int zone_minutes) {
    tonight::NightRequest request;
    request.latitude_degrees = numeric::Real32(latitude);
    request.longitude_degrees = numeric::Real32(longitude);
    request.date = date;
    request.zone_minutes = zone_minutes;
    return request;
}

void compute(benchmark::State& bench, const tonight::NightRequest& request) {
    numeric::prepare_computing_thread();
    std::size_t events = 0;
    for (auto _ : bench) {
        const tonight::Night night = tonight::compute_night(request);
        events += night.sun.horizon.crossings.size();
        benchmark::DoNotOptimize(night);
    }
    benchmark::DoNotOptimize(events);
}

// 40 N 75 W on 1997-06-15 in zone -5: every body rises and sets.
void ordinary_night(benchmark::State& bench) {
    compute(bench, request_of(40.0f, -75.0f, {1997, 6, 15}, -300));
}

// 69.65 N in December: the Sun does not rise, two planets are up all night.
void polar_night(benchmark::State& bench) {
    compute(bench, request_of(69.65f, 18.96f, {2024, 12, 21}, 60));
}

void night_json(benchmark::State& bench) {
    numeric::prepare_computing_thread();
    const tonight::Night night =
        tonight::compute_night(request_of(40.0f, -75.0f, {1997, 6, 15}, -300));
    for (auto _ : bench) {
        benchmark::DoNotOptimize(tonight::night_json(night));
    }
}

}  // namespace

BENCHMARK(ordinary_night)->ComputeStatistics("min", varnosk::bench::fastest);
BENCHMARK(polar_night)->ComputeStatistics("min", varnosk::bench::fastest);
BENCHMARK(night_json)->ComputeStatistics("min", varnosk::bench::fastest);

// The correctly rounded sine, cosine and arc tangent per call, side by side with the C library's
// long-double functions on the same arguments, and the share of calls that took the fallback.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "bench/fastest.hpp"
#include "numeric/correctly_rounded.hpp"

namespace {

using varnosk::bench::fastest;
using varnosk::numeric::correctly_rounded_atan;
using varnosk::numeric::correctly_rounded_cos;
using varnosk::numeric::correctly_rounded_fallbacks;
using varnosk::numeric::correctly_rounded_sin;
using varnosk::numeric::correctly_rounded_slow_evaluations;

// The timing loop wraps its index with argument_count - 1 as a mask, which works only for a power
// of two: with 4096 the mask is 4095, so index 4096 comes back to 0. Another kind of size would
// leave some values unused.
constexpr std::size_t argument_count = 4096;  // a power of two

// Deterministic arguments: uniform in [low, high), or quotients of two such 32-bit floats.
std::vector<double> arguments(double low, double high, bool float_quotients = false) {
    std::vector<double> values(argument_count);
    // The fixed seed gives every run of the program the same arguments, so timings stay comparable
    // between runs.
    std::uint64_t state = 12345;
    const auto unit = [&state] {
        // The unsigned multiplication wraps modulo 2^64, which the generator relies on.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Dropping 11 of the 64 bits leaves 53, which a double holds exactly; scaling by 2^-53
        // then gives a value from 0 up to 1 - 2^-53, never 1 itself.
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    for (double& value : values) {
        value = low + (high - low) * unit();
        if (float_quotients) {
            // The divisor is a second draw, so each quotient uses up two. The result is not held
            // to [low, high): 0.5 / 0.25 gives 2, which takes the arc tangent beyond the unit
            // range.
            value = static_cast<double>(static_cast<float>(value) /
                                        static_cast<float>(low + (high - low) * unit()));
        }
    }
    return values;
}

// The ranges: angles of the stages in radians (a few turns), the first octant, and large
// unreduced hour angles.
const std::vector<double>& stage_angles() {
    // Built on the first call and kept, so later benchmarks and repetitions reuse the same values.
    // The callers pass the reference into run, so the filling happens before the timed loop.
    static const std::vector<double> values =
        arguments(-4 * std::numbers::pi, 4 * std::numbers::pi);
    return values;
}
const std::vector<double>& unit_range() {
    static const std::vector<double> values = arguments(-1.0, 1.0);
    return values;
}
const std::vector<double>& hour_angles() {
    // 4000 radians is about 637 turns, so these arguments need far more range reduction than the
    // two turns either way of stage_angles.
    static const std::vector<double> values = arguments(-4000.0, 4000.0);
    return values;
}
const std::vector<double>& quotients() {
    static const std::vector<double> values = arguments(-1.0, 1.0, true);
    return values;
}

template <typename Function>
void run(benchmark::State& state, const std::vector<double>& values, Function function) {
    // The counts are running totals shared by all benchmarks, so the start values are subtracted
    // afterwards to leave this run's share.
    const std::uint64_t slow_before = correctly_rounded_slow_evaluations();
    const std::uint64_t fallbacks_before = correctly_rounded_fallbacks();
    std::size_t i = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a call whose result is otherwise unused.
        // The index restarts at 0 in each run, so both sides of a pair walk the arguments in the
        // same order.
        benchmark::DoNotOptimize(function(values[i++ & (argument_count - 1)]));
    }
    // The division by the iterations is done here, so the counter takes no averaging flag: 50 slow
    // evaluations in 1000 calls show as 0.05.
    state.counters["128-bit/call"] =
        benchmark::Counter(static_cast<double>(correctly_rounded_slow_evaluations() - slow_before) /
                           static_cast<double>(state.iterations()));
    state.counters["fallbacks/call"] =
        benchmark::Counter(static_cast<double>(correctly_rounded_fallbacks() - fallbacks_before) /
                           static_cast<double>(state.iterations()));
}

// Hands back just the significand, a plain integer for run to consume.
std::uint64_t sin_bits(double x) {
    return correctly_rounded_sin(x).significand;
}
std::uint64_t cos_bits(double x) {
    return correctly_rounded_cos(x).significand;
}
std::uint64_t atan_bits(double x) {
    return correctly_rounded_atan(x).significand;
}
// Widening a double to long double is exact, so the C library gets the very argument that the
// correctly rounded function gets.
long double c_sin(double x) {
    return sinl(static_cast<long double>(x));
}
long double c_cos(double x) {
    return cosl(static_cast<long double>(x));
}
long double c_atan(double x) {
    return atanl(static_cast<long double>(x));
}

void sin_stage_angles(benchmark::State& state) {
    run(state, stage_angles(), sin_bits);
}
void sinl_stage_angles(benchmark::State& state) {
    run(state, stage_angles(), c_sin);
}
void cos_stage_angles(benchmark::State& state) {
    run(state, stage_angles(), cos_bits);
}
void cosl_stage_angles(benchmark::State& state) {
    run(state, stage_angles(), c_cos);
}
void sin_unit_range(benchmark::State& state) {
    run(state, unit_range(), sin_bits);
}
void sinl_unit_range(benchmark::State& state) {
    run(state, unit_range(), c_sin);
}
void cos_unit_range(benchmark::State& state) {
    run(state, unit_range(), cos_bits);
}
void cosl_unit_range(benchmark::State& state) {
    run(state, unit_range(), c_cos);
}
void sin_hour_angles(benchmark::State& state) {
    run(state, hour_angles(), sin_bits);
}
void sinl_hour_angles(benchmark::State& state) {
    run(state, hour_angles(), c_sin);
}
void cos_hour_angles(benchmark::State& state) {
    run(state, hour_angles(), cos_bits);
}
void cosl_hour_angles(benchmark::State& state) {
    run(state, hour_angles(), c_cos);
}
void atan_quotients(benchmark::State& state) {
    run(state, quotients(), atan_bits);
}
void atanl_quotients(benchmark::State& state) {
    run(state, quotients(), c_atan);
}
void atan_unit_range(benchmark::State& state) {
    run(state, unit_range(), atan_bits);
}
void atanl_unit_range(benchmark::State& state) {
    run(state, unit_range(), c_atan);
}

// The "min" row appears only when the benchmark runs with repetitions, and it covers the counters
// as well as the times.
BENCHMARK(sin_stage_angles)->ComputeStatistics("min", fastest);
BENCHMARK(sinl_stage_angles)->ComputeStatistics("min", fastest);
BENCHMARK(cos_stage_angles)->ComputeStatistics("min", fastest);
BENCHMARK(cosl_stage_angles)->ComputeStatistics("min", fastest);
BENCHMARK(sin_unit_range)->ComputeStatistics("min", fastest);
BENCHMARK(sinl_unit_range)->ComputeStatistics("min", fastest);
BENCHMARK(cos_unit_range)->ComputeStatistics("min", fastest);
BENCHMARK(cosl_unit_range)->ComputeStatistics("min", fastest);
BENCHMARK(sin_hour_angles)->ComputeStatistics("min", fastest);
BENCHMARK(sinl_hour_angles)->ComputeStatistics("min", fastest);
BENCHMARK(cos_hour_angles)->ComputeStatistics("min", fastest);
BENCHMARK(cosl_hour_angles)->ComputeStatistics("min", fastest);
BENCHMARK(atan_quotients)->ComputeStatistics("min", fastest);
BENCHMARK(atanl_quotients)->ComputeStatistics("min", fastest);
BENCHMARK(atan_unit_range)->ComputeStatistics("min", fastest);
BENCHMARK(atanl_unit_range)->ComputeStatistics("min", fastest);

}  // namespace

// The comparison of the correctly rounded sine, cosine and arc tangent with MPFR: the reference
// values, arguments spread over the ranges the stages use and over the hard places, and a sweep
// over many of them on all cores. Shared by the unit test, the long proof run and the fuzzer.
#pragma once

// clang-format off
#include <stdint.h>  // before mpfr.h, for mpfr_get_uj
#include <gmp.h>
#include <mpfr.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "numeric/bit_cast.hpp"
#include "numeric/correctly_rounded.hpp"
#include "numeric/extended.hpp"
#include "numeric/extended_bits.hpp"

namespace varnosk::test_support {

using numeric::ExtendedBits;

enum class RoundedFunction { sin, cos, atan };

inline const char* name_of(RoundedFunction function) {
    switch (function) {
        case RoundedFunction::sin:
            return "sin";
        case RoundedFunction::cos:
            return "cos";
        case RoundedFunction::atan:
            return "atan";
    }
    return "?";
}

/// The same function in the kernel's own naming.
inline numeric::CorrectlyRounded kernel_function(RoundedFunction function) {
    switch (function) {
        case RoundedFunction::sin:
            return numeric::CorrectlyRounded::sine;
        case RoundedFunction::cos:
            return numeric::CorrectlyRounded::cosine;
        case RoundedFunction::atan:
            break;
    }
    return numeric::CorrectlyRounded::arc_tangent;
}

/// The value by the exact evaluation alone, which the kernel takes only where its faster ones
/// cannot decide.
inline ExtendedBits evaluate_exactly(RoundedFunction function, double argument,
                                     int first_bits = 192) {
    return numeric::correctly_rounded_exact(kernel_function(function), argument, first_bits);
}

inline ExtendedBits evaluate(RoundedFunction function, double argument) {
    switch (function) {
        case RoundedFunction::sin:
            return numeric::correctly_rounded_sin(argument);
        case RoundedFunction::cos:
            return numeric::correctly_rounded_cos(argument);
        case RoundedFunction::atan:
            return numeric::correctly_rounded_atan(argument);
    }
    return {};
}

/// The function of a value in place, by MPFR at the value's precision, rounded to nearest.
inline void mpfr_apply(RoundedFunction function, mpfr_t value) {
    switch (function) {
        case RoundedFunction::sin:
            mpfr_sin(value, value, MPFR_RNDN);
            break;
        case RoundedFunction::cos:
            mpfr_cos(value, value, MPFR_RNDN);
            break;
        case RoundedFunction::atan:
            mpfr_atan(value, value, MPFR_RNDN);
            break;
    }
}

/// The function value rounded by MPFR to a 64-bit significand, in the extended layout. The
/// significand is read as the integer |value| * 2^(64 - exponent), independently of how the
/// kernel reads its own fallback.
inline ExtendedBits mpfr_reference(RoundedFunction function, double argument) {
    mpfr_t value;
    mpfr_init2(value, 64);
    mpfr_set_d(value, argument, MPFR_RNDN);
    mpfr_apply(function, value);
    ExtendedBits bits;
    if (mpfr_nan_p(value)) {
        bits = {ExtendedBits::integer_bit | ExtendedBits::quiet_bit, ExtendedBits::exponent_mask};
    } else {
        const std::uint16_t sign = mpfr_signbit(value) ? ExtendedBits::sign_bit : std::uint16_t{0};
        if (mpfr_zero_p(value)) {
            bits = {0, sign};
        } else {
            const mpfr_exp_t exponent = mpfr_get_exp(value);  // |value| in [2^(e-1), 2^e)
            mpfr_abs(value, value, MPFR_RNDN);
            mpfr_mul_2si(value, value, 64 - exponent, MPFR_RNDN);
            bits = {
                static_cast<std::uint64_t>(mpfr_get_uj(value, MPFR_RNDN)),
                static_cast<std::uint16_t>((exponent - 1 + ExtendedBits::exponent_bias) | sign)};
        }
    }
    mpfr_clear(value);
    return bits;
}

/// splitmix64: argument i of a sweep comes from the i-th state alone, so any thread can make it.
constexpr std::uint64_t mix(std::uint64_t state) {
    state += 0x9E3779B97F4A7C15ULL;
    state = (state ^ (state >> 30)) * 0xBF58476D1CE4E5B9ULL;
    state = (state ^ (state >> 27)) * 0x94D049BB133111EBULL;
    return state ^ (state >> 31);
}

class Draws {
  public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() { return state_ = mix(state_); }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    int integer(int low, int high) {
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // A random significand in [1, 2) times 2^exponent, exponent uniform in [low, high].
    double log_uniform(int low_exponent, int high_exponent) {
        const int exponent = integer(low_exponent, high_exponent);
        return std::ldexp(1.0 + unit(), exponent);
    }
    double signed_(double value) { return (next() & 1) != 0 ? -value : value; }
    // value moved by up to `steps` doubles either way.
    double nudged(double value, int steps) {
        const int by = integer(-steps, steps);
        for (int i = 0; i < by; ++i) {
            value = std::nextafter(value, HUGE_VAL);
        }
        for (int i = 0; i > by; --i) {
            value = std::nextafter(value, -HUGE_VAL);
        }
        return value;
    }

  private:
    std::uint64_t state_;
};

/// Arguments with a result close to a 64-bit rounding boundary, found by a search of random
/// arguments against MPFR at 192 bits (crmath_proof search): the exact value lies within
/// 2^-24 of the last place from a midpoint of two extended values.
inline const std::vector<double>& hard_arguments(RoundedFunction function) {
    static const std::vector<double> sin_cases = {
#include "support/correctly_rounded_hard_sin.inc"
    };
    static const std::vector<double> cos_cases = {
#include "support/correctly_rounded_hard_cos.inc"
    };
    static const std::vector<double> atan_cases = {
#include "support/correctly_rounded_hard_atan.inc"
    };
    switch (function) {
        case RoundedFunction::sin:
            return sin_cases;
        case RoundedFunction::cos:
            return cos_cases;
        case RoundedFunction::atan:
            return atan_cases;
    }
    return atan_cases;
}

/// Argument number i of a sweep: kinds in turn, each kind a range the stages use or a hard
/// place of the functions.
inline double sweep_argument(RoundedFunction function, std::uint64_t seed, std::uint64_t i) {
    Draws draws(mix(seed ^ mix(i)));
    constexpr double half_pi = 1.5707963267948966;
    if (function == RoundedFunction::atan) {
        switch (i % 10) {
            case 0:
                return draws.uniform(-1.0, 1.0);
            case 1:
                return draws.uniform(-20.0, 20.0);
            case 2:  // the quotients of 32-bit floats that the stages pass
            {
                const double numerator = draws.uniform(-1.0, 1.0);
                return static_cast<double>(
                    static_cast<float>(numerator / draws.uniform(-1.0, 1.0)));
            }
            case 3:
                return draws.signed_(draws.log_uniform(-1074, 1023));
            case 4:
                return draws.signed_(draws.log_uniform(-40, 40));
            case 5: {  // near the table points: c = j/256 and their reciprocals (the 128-bit
                       // evaluation), c = 2^e (1 + k/128) (the quick one)
                if ((draws.next() & 4) != 0) {
                    const int exponent = draws.integer(0, 18) - 9;
                    return draws.signed_(draws.nudged(
                        std::ldexp(1.0 + static_cast<double>(draws.integer(0, 127)) / 128,
                                   exponent),
                        40));
                }
                const double point = draws.integer(1, 256) / 256.0;
                return draws.signed_(
                    draws.nudged((draws.next() & 2) != 0 ? point : 1.0 / point, 40));
            }
            case 6: {  // near the points where the evaluation changes its way
                static constexpr double edges[] = {0x1p-33, 0x1p-9,   1.0,
                                                   512.0,   0x1p1000, 1.5 / 512};
                if ((draws.next() & 4) != 0) {  // the binades of the quick evaluation's grid
                    return draws.signed_(draws.nudged(
                        std::ldexp(1.0, static_cast<int>(draws.integer(0, 18)) - 9), 1000));
                }
                return draws.signed_(draws.nudged(edges[draws.integer(0, 5)], 1000));
            }
            case 7: {  // midway between table points, where |v| is largest
                if ((draws.next() & 4) != 0) {
                    const int exponent = draws.integer(0, 18) - 9;
                    return draws.signed_(draws.nudged(
                        std::ldexp(1.0 + (static_cast<double>(draws.integer(0, 127)) + 0.5) / 128,
                                   exponent),
                        40));
                }
                const double point = (draws.integer(0, 255) + 0.5) / 256.0;
                return draws.nudged((draws.next() & 2) != 0 ? point : 1.0 / point, 40);
            }
            case 8: {
                const std::vector<double>& hard = hard_arguments(function);
                return draws.signed_(hard[static_cast<std::size_t>(i / 10 % hard.size())]);
            }
            default:
                return varnosk::bit_cast<double>(draws.next());  // any bits, NaN included
        }
    }
    switch (i % 10) {
        case 0:
            return draws.uniform(-2 * std::numbers::pi, 2 * std::numbers::pi);
        case 1:
            return draws.uniform(-4000.0, 4000.0);
        case 2:  // degrees of a 32-bit float turned into radians, as the stages do
            return static_cast<double>(static_cast<float>(draws.uniform(-720.0, 720.0))) /
                   57.295779513082320876;
        case 3:
            return draws.signed_(draws.log_uniform(-60, 52));
        case 4: {  // near multiples of pi/2, the small ones and the large ones
            const int exponent = draws.integer(0, 51);
            const double multiple = std::ldexp(1.0 + draws.unit(), exponent);
            const double k = (draws.next() & 1) != 0 ? std::floor(multiple) : draws.integer(1, 64);
            return draws.signed_(draws.nudged(k * half_pi, 3));
        }
        case 5:  // near 2^53, from below
            return draws.signed_((draws.next() & 2) != 0 ? 0x1p53 - 1 - draws.integer(0, 1 << 20)
                                                         : draws.log_uniform(50, 52));
        case 6: {  // tiny, and the edges where the evaluation changes its way
            static constexpr double edges[] = {0x1p-32, 0x1p-10, 0.78539816339744828, 0x1p-1022,
                                               1e-300};
            return draws.signed_(draws.nudged(edges[draws.integer(0, 4)], 1000));
        }
        case 7: {  // midway between table points of the reduced argument
            const double point = (draws.integer(0, 401) + 0.5) / 512.0;
            const double nudged = draws.nudged(point, 40);
            return draws.signed_(nudged + (draws.integer(0, 3) * half_pi));
        }
        case 8: {
            const std::vector<double>& hard = hard_arguments(function);
            return draws.signed_(hard[static_cast<std::size_t>(i / 10 % hard.size())]);
        }
        default: {  // any bits below 2^53
            const auto bits = draws.next();
            const double value = varnosk::bit_cast<double>(bits);
            return std::fabs(value) < 0x1p53 ? value
                   : std::isfinite(value)    ? std::ldexp(value, -1100)
                                             : draws.uniform(-1.0, 1.0);
        }
    }
}

/// Argument number i of the sweep of the exact evaluation: the sweep's own, and one in four
/// beyond 2^53 (up to the largest double), where the sine and cosine reduce by the long table.
inline double exact_sweep_argument(RoundedFunction function, std::uint64_t seed, std::uint64_t i) {
    if (i % 4 == 3) {
        Draws draws(mix(~seed ^ mix(i)));
        return draws.signed_(draws.log_uniform(53, 1023));
    }
    return sweep_argument(function, seed, i);
}

struct Difference {
    double argument;
    ExtendedBits got;
    ExtendedBits expected;
};

struct SweepResult {
    std::uint64_t compared = 0;
    std::uint64_t differences = 0;
    std::uint64_t slow_evaluations = 0;
    std::uint64_t fallbacks = 0;
    std::uint64_t exact_raises = 0;  // the exact evaluation's raises of its precision
    std::vector<Difference> first_differences;
};

/// The threads of a sweep: VARNOSK_CRMATH_THREADS, else one per core, or one under the
/// user-mode emulator (VARNOSK_UNDER_EMULATOR), whose threads do not run. With 1 the sweep runs
/// on the calling thread alone.
inline unsigned sweep_threads() {
    if (const char* text = std::getenv("VARNOSK_CRMATH_THREADS")) {
        return std::max(1U, static_cast<unsigned>(std::strtoul(text, nullptr, 10)));
    }
    if (std::getenv("VARNOSK_UNDER_EMULATOR") != nullptr) {
        return 1;
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

/// Which evaluation a sweep compares: the functions as the program calls them, or the exact
/// evaluation alone, forced on every argument.
enum class Evaluation { as_called, exact_only };

/// Compares `count` arguments of the sweep with MPFR, on sweep_threads() threads.
inline SweepResult sweep(RoundedFunction function, std::uint64_t count, std::uint64_t seed,
                         Evaluation evaluation = Evaluation::as_called) {
    const unsigned threads = sweep_threads();
    SweepResult total;
    std::mutex lock;
    std::vector<std::thread> workers;
    const auto work = [&](unsigned t) {
        numeric::prepare_computing_thread();
        SweepResult own;
        const std::uint64_t slow_before = numeric::correctly_rounded_slow_evaluations();
        const std::uint64_t fallbacks_before = numeric::correctly_rounded_fallbacks();
        const std::uint64_t raises_before = numeric::correctly_rounded_exact_raises();
        for (std::uint64_t i = t; i < count; i += threads) {
            const bool exact = evaluation == Evaluation::exact_only;
            const double argument =
                exact ? exact_sweep_argument(function, seed, i) : sweep_argument(function, seed, i);
            const ExtendedBits got =
                exact ? evaluate_exactly(function, argument) : evaluate(function, argument);
            const ExtendedBits expected = mpfr_reference(function, argument);
            ++own.compared;
            if (!(got == expected)) {
                ++own.differences;
                if (own.first_differences.size() < 10) {
                    own.first_differences.push_back({argument, got, expected});
                }
            }
        }
        own.slow_evaluations = numeric::correctly_rounded_slow_evaluations() - slow_before;
        own.fallbacks = numeric::correctly_rounded_fallbacks() - fallbacks_before;
        own.exact_raises = numeric::correctly_rounded_exact_raises() - raises_before;
        const std::lock_guard<std::mutex> guard(lock);
        total.compared += own.compared;
        total.differences += own.differences;
        total.slow_evaluations += own.slow_evaluations;
        total.fallbacks += own.fallbacks;
        total.exact_raises += own.exact_raises;
        for (const Difference& difference : own.first_differences) {
            if (total.first_differences.size() < 10) {
                total.first_differences.push_back(difference);
            }
        }
    };
    if (threads == 1) {
        work(0);
        return total;
    }
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&work, t] {
            work(t);
            mpfr_free_cache();  // MPFR's caches of constants belong to the thread that ends here
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return total;
}

}  // namespace varnosk::test_support

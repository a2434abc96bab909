// The long comparison of the correctly rounded sine, cosine and arc tangent with MPFR.
//
//   crmath_proof [count per function] [seed]
//       compares each function on that many arguments of the sweep (default 100000000) and
//       prints the count compared, the differences, the 128-bit evaluations and the fallbacks
//       taken; exits 1 on any difference. VARNOSK_CRMATH_THREADS sets the number of threads
//       (default: one per core).
//   crmath_proof exact [count per function] [seed]
//       the same with the exact evaluation forced on every argument (the sweep's, and one in
//       four beyond 2^53), printing how often it raised its precision.
//   crmath_proof search sin|cos|atan count [seed]
//       prints the arguments among `count` drawn ones whose exact value lies within 2^-24 of
//       the last place from a rounding boundary (the hard cases of the unit test).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "support/correctly_rounded_sweep.hpp"

namespace {

using varnosk::test_support::RoundedFunction;

void print_bits(const varnosk::numeric::ExtendedBits& bits) {
    std::printf("%04x:%016llx", bits.sign_exponent,
                static_cast<unsigned long long>(bits.significand));
}

int compare(std::uint64_t count, std::uint64_t seed, varnosk::test_support::Evaluation evaluation) {
    bool all_equal = true;
    for (const RoundedFunction function :
         {RoundedFunction::sin, RoundedFunction::cos, RoundedFunction::atan}) {
        const auto start = std::chrono::steady_clock::now();
        const varnosk::test_support::SweepResult result =
            varnosk::test_support::sweep(function, count, seed, evaluation);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        if (evaluation == varnosk::test_support::Evaluation::exact_only) {
            std::printf(
                "%-4s exact evaluations compared %llu, differences %llu, raises of the "
                "precision %llu (%.1f s)\n",
                varnosk::test_support::name_of(function),
                static_cast<unsigned long long>(result.compared),
                static_cast<unsigned long long>(result.differences),
                static_cast<unsigned long long>(result.exact_raises), seconds.count());
        } else {
            std::printf(
                "%-4s compared %llu, differences %llu, 128-bit evaluations %llu, fallbacks %llu, "
                "raises of the fallback's precision %llu (%.1f s)\n",
                varnosk::test_support::name_of(function),
                static_cast<unsigned long long>(result.compared),
                static_cast<unsigned long long>(result.differences),
                static_cast<unsigned long long>(result.slow_evaluations),
                static_cast<unsigned long long>(result.fallbacks),
                static_cast<unsigned long long>(result.exact_raises), seconds.count());
        }
        for (const auto& difference : result.first_differences) {
            std::printf("     %a: got ", difference.argument);
            print_bits(difference.got);
            std::printf(", MPFR ");
            print_bits(difference.expected);
            std::printf("\n");
        }
        all_equal = all_equal && result.differences == 0;
    }
    return all_equal ? 0 : 1;
}

// The distance of the exact value from the nearest midpoint of two extended values, in units
// of 2^-128 of the last place, by MPFR at 192 bits.
std::uint64_t midpoint_distance(RoundedFunction function, double argument, mpfr_t value,
                                mpz_t significand) {
    mpfr_set_d(value, argument, MPFR_RNDN);
    mpfr_apply(function, value);
    if (!mpfr_number_p(value) || mpfr_zero_p(value)) {
        return UINT64_MAX;
    }
    mpfr_get_z_2exp(significand, value);
    mpz_abs(significand, significand);
    // The 128 bits below the top 64, against the midpoint 2^127, to 64 bits.
    mpz_fdiv_r_2exp(significand, significand, 128);
    mpz_tdiv_q_2exp(significand, significand, 64);
    // Not mpz_get_ui: its unsigned long has 32 bits on Windows.
    std::uint64_t below = 0;
    mpz_export(&below, nullptr, -1, sizeof below, 0, 0, significand);
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    return below >= half ? below - half : half - below;
}

int search(RoundedFunction function, std::uint64_t count, std::uint64_t seed) {
    const unsigned threads = varnosk::test_support::sweep_threads();
    std::mutex lock;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            varnosk::numeric::prepare_computing_thread();
            mpfr_t value;
            mpfr_init2(value, 192);
            mpz_t significand;
            mpz_init(significand);
            for (std::uint64_t i = t; i < count; i += threads) {
                if (i % 10 == 8 || i % 10 == 6) {
                    continue;  // the hard cases themselves, and the edges with their own ones
                }
                const double argument = varnosk::test_support::sweep_argument(function, seed, i);
                if (std::fabs(argument) >= 0x1p53 && function != RoundedFunction::atan) {
                    continue;
                }
                if (midpoint_distance(function, argument, value, significand) <
                    (std::uint64_t{1} << 40)) {
                    const std::lock_guard<std::mutex> guard(lock);
                    std::printf("%a,\n", std::fabs(argument));
                    std::fflush(stdout);
                }
            }
            mpz_clear(significand);
            mpfr_clear(value);
            mpfr_free_cache();  // MPFR's caches of constants belong to the thread that ends here
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "search") == 0) {
        const RoundedFunction function = std::strcmp(argv[2], "sin") == 0   ? RoundedFunction::sin
                                         : std::strcmp(argv[2], "cos") == 0 ? RoundedFunction::cos
                                                                            : RoundedFunction::atan;
        return search(function, std::strtoull(argv[3], nullptr, 10),
                      argc >= 5 ? std::strtoull(argv[4], nullptr, 10) : 2);
    }
    const bool exact = argc >= 2 && std::strcmp(argv[1], "exact") == 0;
    const int first = exact ? 2 : 1;
    const std::uint64_t count = argc > first ? std::strtoull(argv[first], nullptr, 10) : 100000000;
    const std::uint64_t seed = argc > first + 1 ? std::strtoull(argv[first + 1], nullptr, 10) : 1;
    return compare(count, seed,
                   exact ? varnosk::test_support::Evaluation::exact_only
                         : varnosk::test_support::Evaluation::as_called);
}

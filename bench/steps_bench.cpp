// Each step of the soft backend per call: on its own integers, beside the MPFR steps it replaced
// and the x87 hardware's, on the same operands (values of the stages' sizes, none repeated in a
// row), and the decimal read of numbers beyond the short path's powers of ten.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/mpfr_steps.hpp"
#include "numeric/backend_soft.hpp"
#include "numeric/backend_x87.hpp"
#include "numeric/extended_bits.hpp"

namespace {

using varnosk::numeric::ExtendedBits;
using varnosk::numeric::SoftBackend;
namespace mpfr_steps = varnosk::bench::mpfr_steps;

// Times single arithmetic steps by feeding fixed tables of pseudo-random inputs through shared
// loops, so each backend sees the same operands in the same order. The tables are built on first
// use, before the timed loop, from constant seeds, which keeps runs comparable. One loop hands
// neighbouring pairs to two-operand steps, one hands non-negative values to square roots, and one
// hands strings to decimal readers. Thin wrappers bring the backends to a common shape over
// ExtendedBits, and the registrations pair each with a loop.
constexpr std::size_t operand_count = 4096;  // a power of two

// Deterministic positive operands from about 1e-3 to 1e6.
const std::vector<ExtendedBits>& operands() {
    static const std::vector<ExtendedBits> values = [] {
        std::vector<ExtendedBits> made(operand_count);
        std::uint64_t state = 12345;
        for (ExtendedBits& value : made) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // Forcing the integer bit on keeps the significand normalised, whatever the generator
            // produced.
            value.significand = state | ExtendedBits::integer_bit;
            // The top five bits give 0 to 31, so with the bias of 16383 the binary exponent runs
            // from -10 to 21: magnitudes from 2^-10, about 0.001, to just under 2^22.
            value.sign_exponent = static_cast<std::uint16_t>(16383 - 10 + (state >> 59));
            // Bit 8 of the state picks the sign, so the table holds negative values too and
            // additions also meet operands of opposite signs.
            if ((state & 0x100) != 0) {
                value.sign_exponent |= ExtendedBits::sign_bit;
            }
        }
        return made;
    }();
    return values;
}

// Decimals of 18 digits at powers of ten from 10^-300 to 10^300.
const std::vector<std::string>& decimals() {
    static const std::vector<std::string> values = [] {
        std::vector<std::string> made(256);
        std::uint64_t state = 777;
        for (std::string& text : made) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The shifted state is below 2^56, about 7.2e16, so adding 10^17 always leaves 18
            // digits. The remainder becomes a signed long before 300 is taken off, since an
            // unsigned 0 - 300 would wrap: 0 gives "e-300" and 599 gives "e299".
            text = std::to_string(100000000000000000ULL + (state >> 8) % 900000000000000000ULL) +
                   "e" + std::to_string(static_cast<long>((state >> 40) % 600) - 300);
        }
        return made;
    }();
    return values;
}

template <class Step>
void binary(benchmark::State& state, Step step) {
    const std::vector<ExtendedBits>& values = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division, which works only while operand_count is a
        // power of two. At i = 4095 the pair is values[4095] and values[0]. DoNotOptimize keeps
        // the compiler from dropping the unused result.
        benchmark::DoNotOptimize(
            step(values[i & (operand_count - 1)], values[(i + 1) & (operand_count - 1)]));
        ++i;
    }
}

template <class Step>
void unary(benchmark::State& state, Step step) {
    const std::vector<ExtendedBits>& values = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        ExtendedBits value = values[i++ & (operand_count - 1)];
        // Clears the sign on a copy, leaving the shared table as it was, so that the square root
        // never gets a negative operand. The masking is inside the timed loop for each backend
        // alike.
        value.sign_exponent &= ExtendedBits::exponent_mask;
        benchmark::DoNotOptimize(step(value));
    }
}

template <class Read>
void reading(benchmark::State& state, Read read) {
    const std::vector<std::string>& values = decimals();
    std::size_t i = 0;
    for (auto _ : state) {
        // 255 is the size of the decimals table less one; the two must change together, and the
        // size must stay a power of two.
        benchmark::DoNotOptimize(read(values[i++ & 255].c_str()));
    }
}

ExtendedBits soft_add(ExtendedBits a, ExtendedBits b) {
    return SoftBackend::add(a, b);
}
ExtendedBits soft_subtract(ExtendedBits a, ExtendedBits b) {
    return SoftBackend::subtract(a, b);
}
ExtendedBits soft_multiply(ExtendedBits a, ExtendedBits b) {
    return SoftBackend::multiply(a, b);
}
ExtendedBits soft_divide(ExtendedBits a, ExtendedBits b) {
    return SoftBackend::divide(a, b);
}
ExtendedBits soft_square_root(ExtendedBits a) {
    return SoftBackend::square_root(a);
}

// Each capture registers a benchmark named after the loop and the case, such as binary/add_soft,
// so a name filter can pick one operation across the backends.
BENCHMARK_CAPTURE(binary, add_soft, soft_add);
BENCHMARK_CAPTURE(binary, add_mpfr, mpfr_steps::add);
BENCHMARK_CAPTURE(binary, subtract_soft, soft_subtract);
BENCHMARK_CAPTURE(binary, subtract_mpfr, mpfr_steps::subtract);
BENCHMARK_CAPTURE(binary, multiply_soft, soft_multiply);
BENCHMARK_CAPTURE(binary, multiply_mpfr, mpfr_steps::multiply);
BENCHMARK_CAPTURE(binary, divide_soft, soft_divide);
BENCHMARK_CAPTURE(binary, divide_mpfr, mpfr_steps::divide);
BENCHMARK_CAPTURE(unary, square_root_soft, soft_square_root);
BENCHMARK_CAPTURE(unary, square_root_mpfr, mpfr_steps::square_root);
BENCHMARK_CAPTURE(reading, from_decimal_soft, SoftBackend::from_decimal);
BENCHMARK_CAPTURE(reading, from_decimal_mpfr, mpfr_steps::from_decimal);

#if VARNOSK_HAVE_X87
using varnosk::numeric::X87Backend;
// The hardware's steps, through the same layout in memory as the others'.
ExtendedBits x87_add(ExtendedBits a, ExtendedBits b) {
    // The conversions from and to ExtendedBits are part of the measured time, as they are in the
    // other wrappers of this group.
    return X87Backend::to_bits(X87Backend::from_bits(a) + X87Backend::from_bits(b));
}
ExtendedBits x87_subtract(ExtendedBits a, ExtendedBits b) {
    return X87Backend::to_bits(X87Backend::from_bits(a) - X87Backend::from_bits(b));
}
ExtendedBits x87_multiply(ExtendedBits a, ExtendedBits b) {
    return X87Backend::to_bits(X87Backend::from_bits(a) * X87Backend::from_bits(b));
}
ExtendedBits x87_divide(ExtendedBits a, ExtendedBits b) {
    return X87Backend::to_bits(X87Backend::from_bits(a) / X87Backend::from_bits(b));
}
ExtendedBits x87_square_root(ExtendedBits a) {
    return X87Backend::to_bits(X87Backend::square_root(X87Backend::from_bits(a)));
}
ExtendedBits x87_from_decimal(const char* text) {
    return X87Backend::to_bits(X87Backend::from_decimal(text));
}
BENCHMARK_CAPTURE(binary, add_x87, x87_add);
BENCHMARK_CAPTURE(binary, subtract_x87, x87_subtract);
BENCHMARK_CAPTURE(binary, multiply_x87, x87_multiply);
BENCHMARK_CAPTURE(binary, divide_x87, x87_divide);
BENCHMARK_CAPTURE(unary, square_root_x87, x87_square_root);
BENCHMARK_CAPTURE(reading, from_decimal_x87, x87_from_decimal);
#endif

}  // namespace

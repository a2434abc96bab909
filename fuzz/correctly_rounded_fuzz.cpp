// The correctly rounded sine, cosine and arc tangent on arbitrary argument bits, and their exact
// fallback forced on the same arguments: each must give MPFR's value bit for bit. The first eight
// bytes are the argument; a ninth byte, when there is one, scales it by a power of two so that the
// fuzzer reaches every binade from few bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/bit_cast.hpp"
#include "support/correctly_rounded_sweep.hpp"

namespace {

using varnosk::test_support::RoundedFunction;

void require_equal(RoundedFunction function, double argument) {
    const varnosk::numeric::ExtendedBits expected =
        varnosk::test_support::mpfr_reference(function, argument);
    for (const bool exact : {false, true}) {
        const varnosk::numeric::ExtendedBits got =
            exact ? varnosk::test_support::evaluate_exactly(function, argument)
                  : varnosk::test_support::evaluate(function, argument);
        if (!(got == expected)) {
            std::fprintf(stderr, "%s(%a) gave %04x:%016llx%s, MPFR %04x:%016llx\n",
                         varnosk::test_support::name_of(function), argument, got.sign_exponent,
                         static_cast<unsigned long long>(got.significand), exact ? " exactly" : "",
                         expected.sign_exponent,
                         static_cast<unsigned long long>(expected.significand));
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) {
        return 0;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    double argument = varnosk::bit_cast<double>(bits);
    if (size >= 9 && std::isfinite(argument)) {
        argument = std::ldexp(argument, static_cast<int>(data[8]) - 128);
    }
    require_equal(RoundedFunction::atan, argument);
    require_equal(RoundedFunction::sin, argument);
    require_equal(RoundedFunction::cos, argument);
    return 0;
}

// The two backends of the extended value on arbitrary operand bits: the fuzzer stops at the
// first operation whose bits, fault or report differ beyond what the functions allow, or whose
// soft step raises other exception flags than the hardware's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/backend_comparison.hpp"
#include "support/soft_steps_check.hpp"

namespace {

template <class T>
T take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

// The digits and the exponent of a decimal "DIGITSeEXPONENT" from the remaining bytes.
std::string decimal_from(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i + 1 < size && text.size() < 18; ++i) {
        text += static_cast<char>('0' + data[i] % 10);
    }
    if (text.empty()) {
        text = "0";
    }
    const int exponent = size > 0 ? static_cast<int>(data[size - 1]) * 40 - 5100 : 0;
    return text + "e" + std::to_string(exponent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnosk::backend_comparison;
    const auto a_significand = take<std::uint64_t>(data, size);
    const auto a_exponent = take<std::uint16_t>(data, size);
    const auto b_significand = take<std::uint64_t>(data, size);
    const auto b_exponent = take<std::uint16_t>(data, size);
    const auto float_bits = take<std::uint32_t>(data, size);
    const auto double_bits = take<std::uint64_t>(data, size);

    Findings findings;
    compare_operations({a_significand, a_exponent}, {b_significand, b_exponent}, findings);
    compare_conversions(float_bits, double_bits, findings);
    compare_functions(double_bits, findings);
    compare_functions(a_significand, findings);
    const std::string decimal = decimal_from(data, size);
    compare_reading(decimal.c_str(), findings);
    // The five steps on integers beside the hardware's, with their exception flags.
    for (const auto step : varnosk::soft_steps_check::every_step) {
        const ExtendedBits a = canonical({a_significand, a_exponent});
        const ExtendedBits b = canonical({b_significand, b_exponent});
        const auto soft = varnosk::soft_steps_check::soft_step(step, a, b);
        const auto hardware = varnosk::soft_steps_check::hardware_step(step, a, b);
        if (!(soft == hardware)) {
            std::fprintf(stderr, "%s(%s, %s): x87 %s flags %02x, soft %s flags %02x\n",
                         varnosk::soft_steps_check::step_name(step), hex(a).c_str(), hex(b).c_str(),
                         hex(hardware.bits).c_str(), hardware.flags, hex(soft.bits).c_str(),
                         soft.flags);
            std::abort();
        }
    }
    if (!findings.lines().empty()) {
        for (const std::string& line : findings.lines()) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        std::abort();
    }
    return 0;
}

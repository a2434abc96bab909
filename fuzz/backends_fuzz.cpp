// The two backends of the extended value on arbitrary operand bits: the fuzzer stops at the
// first operation whose bits, fault or report differ beyond what the functions allow.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/backend_comparison.hpp"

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
    if (!findings.lines().empty()) {
        for (const std::string& line : findings.lines()) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        std::abort();
    }
    return 0;
}

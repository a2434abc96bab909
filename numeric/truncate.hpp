// Conversion of reals to integers: cut toward zero, low bits kept.
#pragma once

#include <cmath>
#include <cstdint>

#include "numeric/extended.hpp"

namespace varnosk::numeric {

/// The whole part of a step, cut toward zero, as the low 32 bits of a 64-bit integer.
///
/// 2.9 gives 2, -2.9 gives -2, 3e9 gives -1294967296. A magnitude of 2^63 or more, an infinity
/// or a not-a-number cannot be formed: an invalid operation.
[[nodiscard]] inline std::int32_t truncate_toward_zero(Extended step) {
    const long double v = step.value();
    if (!(std::fabs(v) < 0x1p63L)) {
        raise_fault(FaultKind::invalid_operation);
    }
    const auto whole = static_cast<std::int64_t>(v);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

/// The low 16 bits of a 32-bit integer, two's complement: 40000 gives -25536.
[[nodiscard]] constexpr std::int16_t low_16_bits(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

/// truncate_toward_zero into a 16-bit destination: 40000.7 gives -25536.
[[nodiscard]] inline std::int16_t truncate_toward_zero_16(Extended step) {
    return low_16_bits(truncate_toward_zero(step));
}

}  // namespace varnosk::numeric

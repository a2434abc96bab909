// Conversion of reals to integers: cut toward zero, low bits kept.
#pragma once

#include <cstdint>

#include "numeric/extended.hpp"

namespace varnosk::numeric {

/// The whole part of a step, cut toward zero, as the low 32 bits of a 64-bit integer.
///
/// 2.9 gives 2, -2.9 gives -2, 3e9 gives -1294967296. A magnitude of 2^63 or more, an infinity
/// or a not-a-number cannot be formed: an invalid operation.
template <class Backend>
[[nodiscard]] std::int32_t truncate_toward_zero(BasicExtended<Backend> step) {
    if (step.is_nan() || !(abs(step) < BasicExtended<Backend>(0x1p63))) {
        raise_fault(FaultKind::invalid_operation);
    }
    const std::int64_t whole = Backend::whole_part(step.raw());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

/// The low 16 bits of a 32-bit integer, two's complement: 40000 gives -25536.
[[nodiscard]] constexpr std::int16_t low_16_bits(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

/// truncate_toward_zero into a 16-bit destination: 40000.7 gives -25536.
template <class Backend>
[[nodiscard]] std::int16_t truncate_toward_zero_16(BasicExtended<Backend> step) {
    return low_16_bits(truncate_toward_zero(step));
}

// The same for the step of this build, which a stored value converts to.
[[nodiscard]] inline std::int32_t truncate_toward_zero(Extended step) {
    return truncate_toward_zero<SelectedBackend>(step);
}
[[nodiscard]] inline std::int16_t truncate_toward_zero_16(Extended step) {
    return truncate_toward_zero_16<SelectedBackend>(step);
}

}  // namespace varnosk::numeric

// The reader's rounding rule, apart from the arithmetic's own store (which faults on overflow).
#include "numeric/read_store.hpp"

#include <limits>

namespace varnosk::numeric {

Real32 store_read_value(Extended value) {
    if (value.is_nan()) {
        return Real32(value.sign_bit() ? -std::numeric_limits<float>::quiet_NaN()
                                       : std::numeric_limits<float>::quiet_NaN());
    }
    const bool negative = value.sign_bit();
    const Extended magnitude = abs(value);
    float stored = 0.0f;
    if (magnitude >= Extended(0x1p128)) {
        stored = std::numeric_limits<float>::infinity();
    } else if (magnitude >= Extended(0x1p127)) {
        // Floats of this binade are the multiples of 2^104: cut down to one, exactly.
        stored = store_toward_zero(magnitude).value();
    } else if (magnitude >= Extended(0x1p-149)) {
        stored = store(magnitude).value();  // to nearest, ties to even
    }
    return Real32(negative ? -stored : stored);
}

}  // namespace varnosk::numeric

// The store of a number read from standard input into its 32-bit field.
#pragma once

#include "numeric/extended.hpp"

namespace varnosk::numeric {

/// The reader's store of an extended value into a 32-bit field, never a fault: 2^128 and
/// beyond an infinity, from 2^127 cut toward zero, below 2^-149 a zero of the sign, else to
/// nearest with ties to even. A not-a-number keeps its sign.
Real32 store_read_value(Extended value);

}  // namespace varnosk::numeric

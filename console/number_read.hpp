// Reading numbers from standard input by the "%d" and "%f" conversions.
#pragma once

#include <cstdint>

#include "console/input_buffer.hpp"
#include "numeric/extended.hpp"

namespace varnosk::console {

/// What a read did: 1 a number stored, 0 none stored, -1 the input ended before the number
/// began (after white space). A sign followed by the end of input is consumed and gives 0.
enum ReadResult : int { read_end_of_input = -1, read_nothing = 0, read_stored = 1 };

/// Skips blank, tab, line feed, vertical tab, form feed and carriage return.
void skip_white_space(InputBuffer& input);

/// "%d": an optional sign and decimal digits, formed in 32 bits; the field gets the low 16 bits.
///
/// A magnitude of 2^32 or more is taken as 2147483647 (-2147483648 when negative); the digit
/// that reached it is consumed and the digits after it stay unread.
int read_int16(InputBuffer& input, std::int16_t& target);

/// "%f": sign, digits with one point, exponent; "+INF", "-NAN" and the like after a sign.
///
/// Only 18 significant digits count: a further digit before the point counts as 0, one after
/// it is ignored. A point without digits (".", "-.") is a zero of its sign; an "e" without
/// digits is consumed with its sign and counts as 0. With a non-zero digit, an exponent as
/// typed above 4932 gives an infinity and one below -4932 a zero. Otherwise the exact value
/// is rounded once to extended precision and stored by store_read_value; a value beyond the
/// extended range raises an overflow fault, the number's characters consumed. Letters of
/// "INF" or "NAN" that match are consumed even when the word fails.
int read_real32(InputBuffer& input, numeric::Real32& target);

/// The reader's store of an extended value into a 32-bit field, never a fault: 2^128 and
/// beyond an infinity, from 2^127 cut toward zero, below 2^-149 a zero of the sign, else to
/// nearest with ties to even.
numeric::Real32 store_read_value(numeric::Extended value);

}  // namespace varnosk::console

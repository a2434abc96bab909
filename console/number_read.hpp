// Reading numbers from standard input by the "%d" and "%f" conversions.
#pragma once

#include <cstdint>
#include <string>

#include "console/input_buffer.hpp"
#include "numeric/extended.hpp"
#include "numeric/read_store.hpp"

namespace varnosk::console {

/// What a read did: a number stored, none stored, or the input ended before the number began
/// (after white space). A sign followed by the end of input is consumed and stores nothing.
enum class ReadResult : int { end_of_input = -1, nothing = 0, stored = 1 };

/// Skips blank, tab, line feed, vertical tab, form feed and carriage return.
void skip_white_space(InputBuffer& input);

/// "%d": an optional sign and decimal digits, formed in 32 bits; the field gets the low 16 bits.
///
/// A magnitude of 2^32 or more is taken as 2147483647 (-2147483648 when negative); the digit
/// that reached it is consumed and the digits after it stay unread.
ReadResult read_int16(InputBuffer& input, std::int16_t& target);

/// "%f": sign, digits with one point, exponent; "+INF", "-NAN" and the like after a sign.
///
/// Only 18 significant digits count: a further digit before the point counts as 0, one after
/// it is ignored. A point without digits (".", "-.") is a zero of its sign; an "e" without
/// digits is consumed with its sign and counts as 0. With a non-zero digit, an exponent as
/// typed above 4932 gives an infinity and one below -4932 a zero. Otherwise the exact value
/// is rounded once to extended precision and stored by numeric::store_read_value; a value
/// beyond the extended range raises an overflow fault, the number's characters consumed.
/// Letters of "INF" or "NAN" that match are consumed even when the word fails.
ReadResult read_real32(InputBuffer& input, numeric::Real32& target);

/// The shortest decimal that read_real32 stores as this value: up to nine significant digits,
/// more only where the reader's cut toward zero near the top of the range asks for it; plain
/// from 0.000001 up to 1e21, an exponent beyond; "+INF", "-INF", "+NAN", "-NAN" as "%f"
/// prints them.
std::string shortest_decimal(numeric::Real32 value);

}  // namespace varnosk::console

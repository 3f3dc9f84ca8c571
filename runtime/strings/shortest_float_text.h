// The shortest text of a single-precision value that reads back as the same value:
// the fewest significant digits that round to it (nine at most), laid out plainly or
// with an exponent, whichever is shorter. The form C's strtof and VRML readers take:
// "0.1", "-2.5", "100", "1e5", "1.5e-7", "-0". No locale is consulted.
#pragma once
#include <cstddef>
#include <string>

// Bytes that hold any text shortest_float_text writes: nine digits with a sign, a
// point and a two-digit negative exponent ("-1.04860595e-36") are the longest.
constexpr size_t shortest_float_room = 16;

// Writes the text of `value` at `out` (shortest_float_room bytes, no NUL); returns its
// length. Negative zero keeps its sign ("-0"); the plain form wins a tie ("100", not
// "1e2"); a point always has a digit before it ("0.5"). VRML has no text for the
// values that are not finite: they come out as "inf", "-inf" and "nan", and a caller
// must keep them out of a scene.
size_t shortest_float_text(float value, char* out);

// The same as a string.
std::string shortest_float_string(float value);

// Number text, numbers to text: integers with a sign column, and the shortest-looking
// text of single and double precision values. Every result is a new temporary string.
// All conversions go through <charconv>, which never consults the user's locale.
#pragma once
#include "runtime/strings/rt_string.h"

#include <cstdint>

// "-" for a negative value, else one blank; then the digits.
rt_string* int8_to_text(int8_t value);
rt_string* int16_to_text(int16_t value);
rt_string* int_to_text(int32_t value);
rt_string* int64_to_text(int64_t value);

// The text of int_to_text written into `text` (room for 11 bytes) instead of a new
// string; returns its length. For a printer that only reads the text.
int32_t int32_text(int32_t value, char* text);

// The digits of `value` at `out`, with a "-" before a negative value and nothing
// before another; returns the end. 20 bytes hold every value.
char* put_integer(char* out, int64_t value);

// One blank, then the digits.
rt_string* uint8_to_text(uint8_t value);
rt_string* uint16_to_text(uint16_t value);
rt_string* uint32_to_text(uint32_t value);
rt_string* uint64_to_text(uint64_t value);

// Up to 7 (single) or 16 (double) significant digits, plain or with an exponent
// ("E" for single, "D" for double): 0.1 gives " .1", 12345678 gives " 1.234568E+07".
rt_string* single_to_text(float value);
rt_string* double_to_text(double value);

// The scientific form of a finite `value` with `precision` digits after the first,
// rounded to nearest: writes precision + 1 digits (no point) to `digits` and returns
// the power of ten of the first one. `digits` needs room for precision + 1 bytes.
int32_t scientific_digits(double value, int32_t precision, char* digits);

// A short way through formatted output for its commonest field, "#.####" (one digit
// position, a point, four fraction digits), and a single-precision value below 10^9
// in magnitude. The general route makes the value's 256-digit text and walks the
// picture; this one gives the same characters from the value scaled by 10,000.
#pragma once
#include <cstdint>

// Room for the longest text: "%-999999999.9999".
constexpr int32_t digit_point_four_capacity = 16;

// Writes what format_single places in a "#.####" field for `value` into `text` and
// returns its length: "0.5000", "-.2500", and widened with "%" when the integer part
// does not fit ("%12.5000", "%-1.5000"). Returns 0 (nothing written) for a value that
// must take the general route: not a number, infinite, or 10^9 and more in magnitude.
int32_t single_in_digit_point_four(float value, char* text);

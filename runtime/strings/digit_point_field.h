// A short way through formatted output for its commonest case: a single-precision
// value that fits the field "#.####" (one digit position, a point, four fraction
// digits) without a sign and without widening. The general route makes the value's
// 256-digit text and walks the picture; this one gives the same six characters from
// the value scaled by 10,000.
#pragma once

// Writes what format_single places in a "#.####" field for `value` into `text` (six
// bytes) and returns true when 0 <= value and it rounds below 10; returns false for
// every other value (negative ones, negative zero included, 9.99995 and above, not a
// number), which must take the general route.
bool single_in_digit_point_four(float value, char* text);

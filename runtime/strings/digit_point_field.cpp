// The "#.####" field of a single-precision value, without the picture engine.
#include "runtime/strings/digit_point_field.h"

#include <charconv>
#include <cmath>

int32_t single_in_digit_point_four(float value, char* text) {
    if (!(std::fabs(value) < 1e9f)) return 0; // not a number and infinities too
    bool negative = std::signbit(value);      // a negative zero shows its sign
    // A float holds at most 24 significant bits; times 10,000 (14 bits) that is still
    // exact in a double, and so is the fraction left below the last shown digit.
    double scaled = std::fabs(static_cast<double>(value)) * 10000.0;
    double whole = std::floor(scaled);
    // Half up on the magnitude, decided by the first digit not shown: the fraction
    // is at least one half exactly when that digit is 5 or more.
    uint64_t units = static_cast<uint64_t>(whole) + (scaled - whole >= 0.5 ? 1 : 0);
    uint64_t integer_part = units / 10000;
    // The one position holds a digit, or the sign of a negative value; anything more
    // widens the field and marks it.
    bool overflow = negative ? integer_part > 0 : integer_part > 9;
    char* out = text;
    if (overflow) *out++ = '%';
    if (negative) *out++ = '-';
    if (!negative || integer_part > 0) out = std::to_chars(out, text + 11, integer_part).ptr;
    *out++ = '.';
    uint64_t fraction = units % 10000;
    for (int i = 3; i >= 0; --i, fraction /= 10) out[i] = static_cast<char>('0' + fraction % 10);
    return static_cast<int32_t>(out + 4 - text);
}

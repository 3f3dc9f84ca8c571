// The digit text of a binary floating value: its scientific form with 256 digits, so
// that the rounding at any position a field shows is decided on the exact value.
#include "runtime/strings/digit_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
constexpr int32_t shown_decimals = 255;

// The scientific form of a finite `value` with `precision` digits after the first,
// rounded to nearest: writes precision + 1 digits (no point) to `digits` and returns
// the power of ten of the first one. `digits` needs room for precision + 1 bytes.
int32_t scientific_digits(double value, int32_t precision, char* digits) {
    char text[400]; // "-d." + up to 340 digits + "e-308"
    std::to_chars_result made = std::to_chars(text, text + sizeof text, std::fabs(value),
                                              std::chars_format::scientific, precision);
    char* letter = std::find(text, made.ptr, 'e');
    digits[0] = text[0];
    std::copy(text + 2, letter, digits + 1); // skip the point
    int32_t exponent = 0;
    const char* exponent_start = letter + (letter[1] == '+' ? 2 : 1);
    std::from_chars(exponent_start, made.ptr, exponent);
    return exponent;
}
} // namespace

void scientific_digit_text(double value, char letter, digit_text& number) {
    number.exponent = scientific_digits(value, shown_decimals, number.digits) - shown_decimals;
    number.count = shown_decimals + 1;
    number.negative = std::signbit(value); // a negative zero shows its sign
    number.exponent_letter = letter;
}

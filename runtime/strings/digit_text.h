// A number as the formatter places it: its decimal digits, exponent and sign, and the
// one way a binary floating value is made into them.
#pragma once
#include <cstdint>

// A value as decimal digits: magnitude = digits read as an integer x 10^exponent.
constexpr int32_t digit_text_capacity = 1024;
struct digit_text {
    char digits[digit_text_capacity + 1]; // one more: rounding may carry out of the first
    int32_t count = 0;
    int32_t exponent = 0;
    bool negative = false;
    char exponent_letter = 'E'; // "E", "D" for double, "F" for extended precision
};

// The 256 significant digits of a finite `value`, rounded to nearest: exact for every
// single-precision value, and for a double far beyond any digit that a field shows.
// `letter` is the exponent letter an exponent field shows.
void scientific_digit_text(double value, char letter, digit_text& number);

// A number as the formatter places it: its decimal digits, exponent and sign.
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

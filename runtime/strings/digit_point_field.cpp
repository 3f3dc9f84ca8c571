// The "#.####" field of a single-precision value, without the picture engine.
#include "runtime/strings/digit_point_field.h"

#include <cmath>
#include <cstdint>

bool single_in_digit_point_four(float value, char* text) {
    if (std::signbit(value) || !(value < 10.0f)) return false;
    // A float holds at most 24 significant bits; times 10,000 (14 bits) that is still
    // exact in a double, and so is the fraction left below the last shown digit.
    double scaled = static_cast<double>(value) * 10000.0;
    double whole = std::floor(scaled);
    // Half up on the magnitude, decided by the first digit not shown: the fraction
    // is at least one half exactly when that digit is 5 or more.
    uint32_t units = static_cast<uint32_t>(whole) + (scaled - whole >= 0.5 ? 1 : 0);
    if (units >= 100000) return false; // 10.0000 and above overflow the field
    text[0] = static_cast<char>('0' + units / 10000);
    text[1] = '.';
    for (int i = 5; i >= 2; --i, units /= 10) text[i] = static_cast<char>('0' + units % 10);
    return true;
}

// The shortest text of a single value: the library's shortest round-trip digits (in
// scientific form, which gives the fewest), then the shorter of the two layouts.
#include "runtime/strings/shortest_float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// The digits (no point) and the power of ten of the first, from the scientific text
// "d.ddde-XX" that <charconv> writes for the shortest round trip.
struct decimal_digits {
    char digits[12];
    int count = 0;
    int exponent = 0;
};

decimal_digits shortest_digits(float magnitude) {
    char text[32];
    auto [end, error] =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    (void)error; // 32 bytes hold every single value
    decimal_digits d;
    const char* at = text;
    for (; at < end && *at != 'e'; ++at)
        if (*at != '.') d.digits[d.count++] = *at;
    std::from_chars(at + 1 + (at[1] == '+'), end, d.exponent);
    return d;
}

// 123.45, 0.0012345, 12300: the digits with a point where the exponent puts it.
size_t plain_layout(const decimal_digits& d, char* out) {
    size_t length = 0;
    if (d.exponent < 0) {
        out[length++] = '0';
        out[length++] = '.';
        for (int i = -1; i > d.exponent; --i) out[length++] = '0';
        std::memcpy(out + length, d.digits, static_cast<size_t>(d.count));
        return length + static_cast<size_t>(d.count);
    }
    int whole = d.exponent + 1; // digits before the point
    for (int i = 0; i < whole; ++i) out[length++] = i < d.count ? d.digits[i] : '0';
    if (d.count > whole) {
        out[length++] = '.';
        for (int i = whole; i < d.count; ++i) out[length++] = d.digits[i];
    }
    return length;
}

// 1.2345e-7, 1e30: one digit, the others after a point, the exponent without a plus
// or leading zeros.
size_t exponent_layout(const decimal_digits& d, char* out) {
    size_t length = 0;
    out[length++] = d.digits[0];
    if (d.count > 1) {
        out[length++] = '.';
        for (int i = 1; i < d.count; ++i) out[length++] = d.digits[i];
    }
    out[length++] = 'e';
    auto [end, error] = std::to_chars(out + length, out + length + 4, d.exponent);
    (void)error; // a single value's exponent has at most two digits and a sign
    return static_cast<size_t>(end - out);
}

// The number of characters a layout takes, without writing it.
size_t plain_length(const decimal_digits& d) {
    if (d.exponent < 0) return static_cast<size_t>(1 - d.exponent + d.count);
    int whole = d.exponent + 1;
    return static_cast<size_t>(d.count > whole ? d.count + 1 : whole);
}

size_t exponent_length(const decimal_digits& d) {
    int magnitude = std::abs(d.exponent);
    size_t exponent_digits = magnitude >= 10 ? 2 : 1;
    return static_cast<size_t>(d.count) + (d.count > 1 ? 1 : 0) + 1 + (d.exponent < 0 ? 1 : 0) +
           exponent_digits;
}
} // namespace

size_t shortest_float_text(float value, char* out) {
    if (!std::isfinite(value)) {
        auto [end, error] = std::to_chars(out, out + shortest_float_room, value);
        (void)error;
        return static_cast<size_t>(end - out);
    }
    size_t length = 0;
    if (std::signbit(value)) out[length++] = '-';
    float magnitude = std::fabs(value);
    if (magnitude == 0) {
        out[length++] = '0';
        return length;
    }
    decimal_digits d = shortest_digits(magnitude);
    if (plain_length(d) <= exponent_length(d)) return length + plain_layout(d, out + length);
    return length + exponent_layout(d, out + length);
}

std::string shortest_float_string(float value) {
    char text[shortest_float_room];
    return std::string(text, shortest_float_text(value, text));
}

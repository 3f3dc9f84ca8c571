// Numbers to text: the integer texts with their sign column, and the rules that show a
// floating value with 7 or 16 significant digits, plain while that stays short and
// with an exponent otherwise.
#include "runtime/strings/number_text.h"

#include "runtime/strings/string_ops.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// The sign column, a blank or "-", then the digits: the text of every integer type.
rt_string* integer_text(bool negative, uint64_t magnitude) {
    char text[21]; // " 18446744073709551615" and "-9223372036854775808" fit
    text[0] = negative ? '-' : ' ';
    return temporary_copy({text, static_cast<size_t>(put_digits(text + 1, magnitude) - text)});
}

rt_string* integer_text(int64_t value) {
    return integer_text(value < 0, magnitude_of(value));
}

struct float_rules {
    int32_t digits;             // significant digits shown at most: 7 or 16
    int32_t plain_max_exponent; // plain notation up to this exponent...
    int32_t plain_min_gap;      // ...and while exponent - significant digits stays >= this
    char letter;
};
constexpr float_rules single_rules{7, 6, -8, 'E'};
constexpr float_rules double_rules{16, 15, -17, 'D'};

// The text of infinities and not-a-number values, as the C conversions spell them
// under an upper-case specification, after the usual sign column.
rt_string* non_finite_text(double value) {
    char text[4] = {std::signbit(value) ? '-' : ' '};
    std::memcpy(text + 1, std::isnan(value) ? "NAN" : "INF", 3);
    return temporary_copy({text, sizeof text});
}

// "% .Nf": the sign column, then the value with `decimals` places; a "0" before the
// point of a value between -1 and 1 is dropped (" .5", "-.25").
rt_string* plain_text(double value, int32_t decimals) {
    char text[48] = {std::signbit(value) ? '-' : ' '};
    char* end = std::to_chars(text + 1, text + sizeof text, std::fabs(value),
                              std::chars_format::fixed, decimals)
                    .ptr;
    char* start = text;
    if (text[1] == '0' && end - text > 2) {
        text[1] = text[0];
        start = text + 1;
    }
    return temporary_copy({start, static_cast<size_t>(end - start)});
}

// Sign column, the first digit, the point and the other significant digits, then the
// exponent with at least two digits ("E+07", "D+100").
rt_string* exponent_text(bool negative, const char* mantissa, int32_t significant, int32_t exponent,
                         char letter) {
    char text[40];
    char* out = text;
    *out++ = negative ? '-' : ' ';
    *out++ = mantissa[0];
    if (significant > 1) {
        *out++ = '.';
        out = std::copy(mantissa + 1, mantissa + significant, out);
    }
    *out++ = letter;
    *out++ = exponent < 0 ? '-' : '+';
    int32_t magnitude = std::abs(exponent);
    if (magnitude < 10) *out++ = '0';
    out = std::to_chars(out, text + sizeof text, magnitude).ptr;
    return temporary_copy({text, static_cast<size_t>(out - text)});
}

rt_string* float_text(double value, const float_rules& rules) {
    if (!std::isfinite(value)) return non_finite_text(value);
    char mantissa[17];
    int32_t exponent = scientific_digits(value, rules.digits - 1, mantissa);
    // A 16th digit of 9 is mostly the noise of binary fractions (0.3 printed as
    // 2.999...9): such a value is shown with 15 digits instead.
    if (rules.digits == 16 && mantissa[15] == '9') {
        exponent = scientific_digits(value, 14, mantissa);
        mantissa[15] = '0';
    }
    int32_t significant = rules.digits;
    while (significant > 0 && mantissa[significant - 1] == '0') --significant;
    if (significant == 0) return temporary_copy(" 0"); // either zero
    if (exponent <= rules.plain_max_exponent && exponent - significant >= rules.plain_min_gap)
        return plain_text(value, std::max(significant - exponent - 1, 0));
    return exponent_text(std::signbit(value), mantissa, significant, exponent, rules.letter);
}
} // namespace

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

rt_string* int8_to_text(int8_t value) {
    return integer_text(int64_t{value});
}
rt_string* int16_to_text(int16_t value) {
    return integer_text(int64_t{value});
}
rt_string* int_to_text(int32_t value) {
    return integer_text(int64_t{value});
}
rt_string* int64_to_text(int64_t value) {
    return integer_text(int64_t{value});
}
rt_string* uint8_to_text(uint8_t value) {
    return integer_text(int64_t{value});
}
rt_string* uint16_to_text(uint16_t value) {
    return integer_text(int64_t{value});
}
rt_string* uint32_to_text(uint32_t value) {
    return integer_text(int64_t{value});
}
rt_string* uint64_to_text(uint64_t value) {
    return integer_text(false, value);
}

rt_string* single_to_text(float value) {
    return float_text(value, single_rules);
}
rt_string* double_to_text(double value) {
    return float_text(value, double_rules);
}

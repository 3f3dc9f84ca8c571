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
#include <type_traits>

namespace {
// Every integer text of the runtime is written here: the work files' indices, the
// scene's and each int_to_text. Division is slow, so the digits go two at a time from
// a table of the hundred pairs. Returns the end.
char* put_digits(char* out, uint64_t magnitude) {
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
    char digits[20]; // 18446744073709551615
    char* at = digits + sizeof digits;
    for (; magnitude >= 100; magnitude /= 100) {
        at -= 2;
        std::memcpy(at, pairs + 2 * (magnitude % 100), 2);
    }
    if (magnitude >= 10) {
        at -= 2;
        std::memcpy(at, pairs + 2 * magnitude, 2);
    } else {
        *--at = static_cast<char>('0' + magnitude);
    }
    auto count = static_cast<size_t>(digits + sizeof digits - at);
    std::memcpy(out, at, count);
    return out + count;
}

// The magnitude in unsigned arithmetic: the smallest value's own does not fit its type.
template <typename T>
uint64_t magnitude_of(T value) {
    if constexpr (std::is_signed_v<T>)
        if (value < 0) return 0 - static_cast<uint64_t>(value);
    return static_cast<uint64_t>(value);
}

// The sign column, "-" for a negative value and a blank otherwise, then the digits.
template <typename T>
int32_t sign_column_text(T value, char* text) {
    text[0] = ' ';
    if constexpr (std::is_signed_v<T>)
        if (value < 0) text[0] = '-';
    return static_cast<int32_t>(put_digits(text + 1, magnitude_of(value)) - text);
}

template <typename T>
rt_string* integer_text(T value) {
    char text[21]; // " 18446744073709551615" and "-9223372036854775808" fit
    return temporary_copy({text, static_cast<size_t>(sign_column_text(value, text))});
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

int32_t int32_text(int32_t value, char* text) {
    return sign_column_text(value, text);
}

char* put_integer(char* out, int64_t value) {
    if (value < 0) *out++ = '-';
    return put_digits(out, magnitude_of(value));
}

rt_string* int8_to_text(int8_t value) {
    return integer_text<int64_t>(value);
}
rt_string* int16_to_text(int16_t value) {
    return integer_text<int64_t>(value);
}
rt_string* int_to_text(int32_t value) {
    return integer_text<int64_t>(value);
}
rt_string* int64_to_text(int64_t value) {
    return integer_text<int64_t>(value);
}
rt_string* uint8_to_text(uint8_t value) {
    return integer_text<int64_t>(value);
}
rt_string* uint16_to_text(uint16_t value) {
    return integer_text<int64_t>(value);
}
rt_string* uint32_to_text(uint32_t value) {
    return integer_text<int64_t>(value);
}
rt_string* uint64_to_text(uint64_t value) {
    return integer_text<uint64_t>(value);
}

rt_string* single_to_text(float value) {
    return float_text(value, single_rules);
}
rt_string* double_to_text(double value) {
    return float_text(value, double_rules);
}

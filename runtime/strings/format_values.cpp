// The value entries of formatted output: each turns its value into the digit text that
// the picture engine places, except a single, whose digits the engine has made once it
// knows the field. Floating values are given with enough digits that the rounding at
// any shown position is decided on the exact value.
#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"
#include "runtime/strings/picture_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
constexpr int32_t shown_decimals = 255;

// All digits of the plain form with 255 decimals. The integer part's lone "0" of a
// value below 1 is left out, so that 0.5 needs no integer position here either, as
// it needs none from the other entries. A plain form longer than the digit text
// (beyond 10^769) is given by its first 1,024 digits instead.
void extended_number(long double value) {
    digit_text& number = number_to_place();
    char text[5200]; // the largest long double: 4,933 digits, the point, 255 decimals
    char* end = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed,
                              shown_decimals)
                    .ptr;
    char* first = text[0] == '0' ? text + 1 : text;
    char* point = std::find(text, end, '.');
    if ((point - first) + shown_decimals > digit_text_capacity) {
        end = std::to_chars(text, text + sizeof text, std::fabs(value),
                            std::chars_format::scientific, digit_text_capacity - 1)
                  .ptr;
        int32_t exponent = 0;
        char* letter = std::find(text, end, 'e');
        std::from_chars(letter + 2, end, exponent); // always "e+": the value is large
        number.digits[0] = text[0];
        number.count =
            static_cast<int32_t>(std::copy(text + 2, letter, number.digits + 1) - number.digits);
        number.exponent = exponent - (digit_text_capacity - 1);
    } else {
        char* out = std::copy(first, point, number.digits);
        number.count = static_cast<int32_t>(std::copy(point + 1, end, out) - number.digits);
        number.exponent = -shown_decimals;
    }
    number.negative = std::signbit(value);
    number.exponent_letter = 'F';
}

void integer_number(uint64_t magnitude, bool negative) {
    digit_text& number = number_to_place();
    char* end = std::to_chars(number.digits, number.digits + digit_text_capacity, magnitude).ptr;
    number.count = static_cast<int32_t>(end - number.digits);
    number.exponent = 0;
    number.negative = negative;
    number.exponent_letter = 'E';
}

bool finite_or_error(long double value) {
    if (std::isfinite(value)) return true;
    rt_error(error_illegal_function_call);
    return false;
}
} // namespace

int32_t format_single(rt_string* picture, float value, int32_t position, rt_string* output) {
    if (pending_error || !finite_or_error(value)) return 0;
    single_to_place(value); // its digits are made once its field is known
    return picture_format(picture, position, output, nullptr);
}

int32_t format_double(rt_string* picture, double value, int32_t position, rt_string* output) {
    if (pending_error || !finite_or_error(value)) return 0;
    scientific_digit_text(value, 'D', number_to_place());
    return picture_format(picture, position, output, nullptr);
}

int32_t format_extended(rt_string* picture, long double value, int32_t position,
                        rt_string* output) {
    if (pending_error || !finite_or_error(value)) return 0;
    extended_number(value);
    return picture_format(picture, position, output, nullptr);
}

int32_t format_int64(rt_string* picture, int64_t value, int32_t position, rt_string* output) {
    if (pending_error) return 0;
    // The magnitude in unsigned arithmetic: -INT64_MIN does not fit an int64.
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    integer_number(magnitude, value < 0);
    return picture_format(picture, position, output, nullptr);
}

int32_t format_uint64(rt_string* picture, uint64_t value, int32_t position, rt_string* output) {
    if (pending_error) return 0;
    integer_number(value, false);
    return picture_format(picture, position, output, nullptr);
}

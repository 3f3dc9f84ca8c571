// Number text, numbers to text: integers with a sign column, and the shortest-looking
// text of single and double precision values. Every result is a new temporary string.
// All conversions go through <charconv>, which never consults the user's locale.
#pragma once
#include "runtime/strings/rt_string.h"

#include <bit>
#include <cstdint>
#include <cstring>

// "-" for a negative value, else one blank; then the digits.
rt_string* int8_to_text(int8_t value);
rt_string* int16_to_text(int16_t value);
rt_string* int_to_text(int32_t value);
rt_string* int64_to_text(int64_t value);

// Every integer text of the runtime is written by put_digits: the work files'
// indices, the scene's and each int_to_text. Division is slow, so the digits go two at
// a time from a table of the hundred pairs, straight into place behind a count of the
// digits made from the value's bit width. Returns the end; 20 bytes hold any.
inline char* put_digits(char* out, uint64_t magnitude) {
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
    static constexpr uint64_t powers[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000,
                                          10000000000000000000u};
    // 1233 / 4096 is just above log10(2): the estimate is the count less one, or one
    // more than that, which the table of powers settles (0 has one digit too).
    int estimate = (std::bit_width(magnitude | 1) * 1233) >> 12;
    char* end = out + estimate + ((magnitude | 1) >= powers[estimate] ? 1 : 0);
    char* at = end;
    for (; magnitude >= 100; magnitude /= 100) {
        at -= 2;
        std::memcpy(at, pairs + 2 * (magnitude % 100), 2);
    }
    if (magnitude >= 10)
        std::memcpy(at - 2, pairs + 2 * magnitude, 2);
    else
        at[-1] = static_cast<char>('0' + magnitude);
    return end;
}

// The magnitude of a whole number, in unsigned arithmetic: the smallest value's own
// does not fit its type.
inline uint64_t magnitude_of(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The text of int_to_text written into `text` (room for 11 bytes) instead of a new
// string; returns its length. For a printer that only reads the text.
inline int32_t int32_text(int32_t value, char* text) {
    text[0] = value < 0 ? '-' : ' ';
    return static_cast<int32_t>(put_digits(text + 1, magnitude_of(value)) - text);
}

// The digits of `value` at `out`, with a "-" before a negative value and nothing
// before another; returns the end. 20 bytes hold every value.
inline char* put_integer(char* out, int64_t value) {
    if (value < 0) *out++ = '-';
    return put_digits(out, magnitude_of(value));
}

// One blank, then the digits.
rt_string* uint8_to_text(uint8_t value);
rt_string* uint16_to_text(uint16_t value);
rt_string* uint32_to_text(uint32_t value);
rt_string* uint64_to_text(uint64_t value);

// Up to 7 (single) or 16 (double) significant digits, plain or with an exponent
// ("E" for single, "D" for double): 0.1 gives " .1", 12345678 gives " 1.234568E+07".
rt_string* single_to_text(float value);
rt_string* double_to_text(double value);

// The scientific form of a finite `value` with `precision` digits after the first,
// rounded to nearest: writes precision + 1 digits (no point) to `digits` and returns
// the power of ten of the first one. `digits` needs room for precision + 1 bytes.
int32_t scientific_digits(double value, int32_t precision, char* digits);

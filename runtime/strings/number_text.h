// Number text, integers to text: the digits of a whole number written in place, and
// the text of a 32-bit integer with its sign column, for printers that only read it.
// No locale is ever consulted.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// Every integer text of the runtime is written by put_digits: the work files'
// indices and the scene's. Division is slow, so the digits go two at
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

// "-" for a negative value, else one blank; then the digits: the text of a printed
// 32-bit integer, written into `text` (room for 12 bytes); returns its length.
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

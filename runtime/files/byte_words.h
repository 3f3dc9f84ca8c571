// Eight bytes at a time: which bytes of a word equal a given byte, the decimal digits
// a word begins with, and short copies. The line reader finds line ends with it, the
// printer the CR and LF that move its print column, the field reader a statement of
// indices.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The lowest set byte of a result below is the first match in memory, as the callers
// count on: that holds where a word's first byte is its lowest.
static_assert(std::endian::native == std::endian::little,
              "byte_words.h needs a little-endian host");

// Up to eight bytes at `from` as a word; the first byte is the lowest.
inline uint64_t load_word(const void* from, size_t count = 8) {
    uint64_t word = 0;
    std::memcpy(&word, from, count);
    return word;
}

// The high bit of each byte of the result is set exactly where `word` holds `byte`.
inline uint64_t bytes_equal(uint64_t word, uint8_t byte) {
    constexpr uint64_t low_seven = 0x7F7F7F7F7F7F7F7F;
    uint64_t x = word ^ (0x0101010101010101 * byte);
    return ~(((x & low_seven) + low_seven) | x | low_seven);
}

// How many of the word's first bytes are decimal digits: 8 when all are. A digit
// (0x30-0x39) has a high half of 3 that adding 6 keeps; the carry out of a byte of
// 0xFA or more, which is no digit, only reaches the bytes after it.
inline int leading_digits(uint64_t word) {
    constexpr uint64_t high_halves = 0xF0F0F0F0F0F0F0F0, threes = 0x3030303030303030;
    uint64_t other =
        ((word & high_halves) ^ threes) | (((word + 0x0606060606060606) & high_halves) ^ threes);
    return other == 0 ? 8 : std::countr_zero(other) >> 3;
}

// The value of the `count` (1 to 8) decimal digits the word begins with: moved to the
// word's top, then pairs, fours and eights of digits joined by one multiplication
// each. Borrows out of the bytes after the digits only reach bytes above them, which
// the move drops.
inline uint32_t digits_value(uint64_t word, int count) {
    uint64_t digits = (word - 0x3030303030303030) << (64 - 8 * count);
    digits = ((digits & 0x0F0F0F0F0F0F0F0F) * (10 * 256 + 1)) >> 8;
    digits = ((digits & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
    return static_cast<uint32_t>(
        ((digits & 0x0000FFFF0000FFFF) * (10000 * (uint64_t{1} << 32) + 1)) >> 32);
}

// Copies `count` bytes, as memcpy does; up to 16 of them as two words that may
// overlap, which costs less than the call for the few bytes of a printed item.
inline void copy_bytes(void* to, const void* from, size_t count) {
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    if (count > 16) {
        std::memcpy(out, in, count);
    } else if (count >= 8) {
        uint64_t first = load_word(in), last = load_word(in + count - 8);
        std::memcpy(out, &first, 8);
        std::memcpy(out + count - 8, &last, 8);
    } else if (count >= 4) {
        uint32_t first, last;
        std::memcpy(&first, in, 4);
        std::memcpy(&last, in + count - 4, 4);
        std::memcpy(out, &first, 4);
        std::memcpy(out + count - 4, &last, 4);
    } else {
        for (size_t i = 0; i < count; ++i) out[i] = in[i];
    }
}

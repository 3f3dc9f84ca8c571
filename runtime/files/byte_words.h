// Eight bytes at a time: which bytes of a word equal a given byte. The line reader
// finds line ends with it, the printer the CR and LF that move its print column.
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

// Number text, text to number: the scan of one numeric field from a byte source and
// its conversion, checked against the target's type word. The byte source is a seam:
// read_number_field connects it to a file channel, tests and the fuzzer to memory.
#pragma once
#include "runtime/files/text_io.h" // end_of_data, read_failed

#include <cstdint>

// Where a field's characters come from.
struct byte_source {
    void* context;
    // Prepares the source for a field; false when it refused (already reported).
    bool (*begin)(void* context);
    // The next character: 0-255, end_of_data, or read_failed (already reported).
    int32_t (*read_byte)(void* context);
    // Skips the rest of the field after the scan stopped at `stopping`.
    void (*finish)(void* context, int32_t stopping);
};

// Type word of a numeric target.
constexpr uint32_t type_width_mask = 0x1FF; // 8, 16, 32, 64 bits; 256 for extended
constexpr uint32_t type_unsigned = 0x10000000;
constexpr uint32_t type_floating = 0x20000000;
// The words the converter passes for its single-precision and 32-bit integer targets.
constexpr uint32_t single_type_word = 0x28400020;
constexpr uint32_t int32_type_word = 0x08400020;

// Scans one numeric field from `source` and returns its value fitted to the target
// (integers rounded half to even). Errors: 6 for a value that does not fit or a field
// too long to hold, 62 when the source ends before the field; the value is then 0.
// Returns 0 at once while an error is pending.
long double read_number(const byte_source& source, uint32_t type_word);

// The same read with its characters taken from file channel `file_number` directly:
// begin_value_read, channel_read_byte and finish_field, called without the seam.
long double read_channel_number(int32_t file_number, uint32_t type_word);

// A source of bytes for the readers that scan text one character at a time: the
// numeric field scan reads through it, and a file channel, a test or the fuzzer
// stands behind it.
#pragma once
#include <cstdint>

// Results of a byte read besides the bytes 0-255.
constexpr int32_t end_of_data = -1;
constexpr int32_t read_failed = -2; // already reported with rt_error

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

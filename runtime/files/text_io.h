// Sequential text I/O on file channels: printing, line reads, the end-of-file test,
// and the byte source of the numeric field reader.
#pragma once
#include <cstdint>

// Results of channel_read_byte besides the bytes 0-255.
constexpr int32_t end_of_data = -1;
constexpr int32_t read_failed = -2; // already reported with rt_error

// Failure result of begin_value_read (the error is already reported).
constexpr int32_t no_value_slot = INT32_MIN;

// Validates channel `file_number` for reading values: its slot, or no_value_slot.
int32_t begin_value_read(int32_t file_number);

// One byte from the slot at its position: 0-255, end_of_data or read_failed.
int32_t channel_read_byte(int32_t slot);

// Skips what is left of a numeric field after the scan stopped at `stopping`
// (a byte or end_of_data), up to and including its separator.
void finish_field(int32_t slot, int32_t stopping);

// After the last value of a statement that reads values. Does nothing.
void end_of_values();

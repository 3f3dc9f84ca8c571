// The numeric field reader on a file channel: one value per call, as a statement that
// reads numbers from a file makes them (text_read.cpp). The channel is checked once per
// field, and the field is scanned where the file's cache holds it, byte by byte by the
// scan's own rules; the rest of the field is skipped by the channel's rule.
#pragma once
#include <cstdint>

#include <cstdint>

// One numeric field from channel `file_number`, fitted to `type_word`; 0 after any
// error (the channel's own errors are reported by the channel).
long double read_number_field(int32_t file_number, uint32_t type_word);

// The fields of one statement that reads `count` numbers: as many calls of
// read_number_field, which stop after the first that leaves an error pending (its value
// is 0). Returns how many values were stored: none while an error is pending already.
int32_t read_number_fields(int32_t file_number, uint32_t type_word, long double* values,
                           int32_t count);

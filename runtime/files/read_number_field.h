// The numeric field reader on a file channel: one value per call, as a statement that
// reads numbers from a file makes them (text_read.cpp). The channel is checked once per
// field, and the field is scanned where the file's cache holds it, byte by byte by the
// scan's own rules; the rest of the field is skipped by the channel's rule.
#pragma once
#include <cstdint>

// One numeric field from channel `file_number`, fitted to `type_word`; 0 after any
// error (the channel's own errors are reported by the channel).
long double read_number_field(int32_t file_number, uint32_t type_word);

// The fields of one statement that reads `count` numbers: as many calls of
// read_number_field, which stop after the first that leaves an error pending (its value
// is 0). Returns how many values were stored: none while an error is pending already.
int32_t read_number_fields(int32_t file_number, uint32_t type_word, long double* values,
                           int32_t count);

// The fields a plain statement has at most.
constexpr int32_t plain_statement_fields = 8;

// A statement of `fields` whole numbers into 32-bit integer targets, as this reader
// reads it from `bytes` (the `count` bytes the file holds from the channel's position
// on) when the statement is plain: fields of one to nine digits, each but the last
// followed by one blank and a digit, the last by CR LF and a byte that is not the
// end-of-file byte (which the line end looks at), with 16 bytes ahead of each field.
// The faces work file is made of such statements. Returns how many bytes the reader
// takes for the statement, the values in `values`; 0, with `values` untouched, for
// any other statement, whose reading only the reader can tell.
int64_t plain_index_statement(const uint8_t* bytes, int64_t count, int32_t fields, int32_t* values);

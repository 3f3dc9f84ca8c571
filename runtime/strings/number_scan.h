// Number text, text to number: the scan of one numeric field from a byte source and
// its conversion, checked against the target's type word. The byte source is a seam:
// read_number_field connects it to a file channel, tests and the fuzzer to memory.
#pragma once
#include "runtime/strings/byte_source.h"
#include "runtime/strings/type_words.h"

#include <cstdint>

// Scans one numeric field from `source` and returns its value fitted to the target
// (integers rounded half to even). Errors: 6 for a value that does not fit or a field
// too long to hold, 62 when the source ends before the field; the value is then 0.
// Returns 0 at once while an error is pending.
long double read_number(const byte_source& source, uint32_t type_word);

// digits x 10^power when both are exact doubles (digits below 2^53, power within 22
// either way): one multiplication or division then rounds to the same double as
// reading the number's text does. False, with `value` untouched, otherwise.
bool exact_decimal(uint64_t digits, int64_t power, double& value);

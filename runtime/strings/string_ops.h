// String operations on rt_string values: character from code, sub-strings, overwrite
// of a sub-range, trimming, case, blanks, search and comparisons. Positions are
// 1-based; a blank is the byte 0x20 only. Operations that return a string consume a
// temporary argument (narrowing it in place when it is consumable); operations that
// only read their arguments release nothing.
#pragma once
#include "runtime/strings/rt_string.h"

#include <cstdint>
#include <string_view>

// A new temporary string holding a copy of `bytes`.
rt_string* temporary_copy(std::string_view bytes);

// A temporary string of the one byte `code`; outside 0..255 an empty string and
// error 5.
rt_string* char_from_code(int32_t code);

// `count` bytes of `s` from `start` (to the end without a count), clamped to `s`.
rt_string* substring(rt_string* s, int32_t start, int32_t count, bool count_given);

// Copies bytes of `source` over `destination` from `start`, clamped to both; the
// destination's length never changes. Does nothing while an error is pending.
void overwrite_range(rt_string* destination, int32_t start, int32_t count, rt_string* source,
                     bool count_given);

rt_string* trim_left(rt_string* s);
rt_string* trim_right(rt_string* s);

rt_string* upper_case(rt_string* s);
rt_string* lower_case(rt_string* s);

// The first / last `count` bytes, `count` clamped to 0..length.
rt_string* left_part(rt_string* s, int32_t count);
rt_string* right_part(rt_string* s, int32_t count);

// `count` blanks, or `count` copies of `byte`; a negative count gives an empty string.
rt_string* blanks(int32_t count);
rt_string* repeated_byte(int32_t count, uint8_t byte);

// 1-based position of the first `sought` in `s` at or after `start`, or 0.
int32_t search_text(int32_t start, rt_string* s, rt_string* sought, bool start_given);

// The byte at a 1-based position (the first without one); outside `s`, error 5 and 0.
int32_t byte_code_at(rt_string* s, int32_t position, bool position_given);

// Comparisons: -1 for true, 0 for false. Bytes compare unsigned; of two strings equal
// over their common length the shorter orders first.
int32_t string_equal(rt_string* a, rt_string* b);
int32_t string_not_equal(rt_string* a, rt_string* b);
int32_t string_less(rt_string* a, rt_string* b);
int32_t string_less_equal(rt_string* a, rt_string* b);
int32_t string_greater(rt_string* a, rt_string* b);
int32_t string_greater_equal(rt_string* a, rt_string* b);

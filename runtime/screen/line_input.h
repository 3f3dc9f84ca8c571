// The line input statement: the user types the values of one or more variables on
// the text screen; Enter ends it. Program thread.
#pragma once
#include <cstdint>

// Describes target `index` (from 1) for the next statement: for a text target the
// variable is its rt_string*, for a numeric one a pointer to the variable's bytes.
// The type word: bit 30 text, bit 29 floating, bit 28 unsigned, bits 0-8 width,
// bit 24 keep the numeric value, bit 9 whole-line mode for a first text target.
void set_input_target(int32_t index, void* variable, uint32_t type_word);

// Reads targets 1 to `target_count`, then ends the line when `new_line_after` is
// set. Returns at once, leaving everything as it is, when the program is stopped.
void line_input(int32_t target_count, bool new_line_after);

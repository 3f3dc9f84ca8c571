// The targets of the line input statement and the checks of typed fields against
// them: a field that is valid (or a valid beginning) is assigned at once, anything
// else is refused so that the key which made it can be taken back.
#pragma once
#include "runtime/strings/type_words.h"

#include <cstdint>
#include <string>
#include <string_view>

// A text target's variable is its rt_string; a numeric target's points at the
// variable's bytes: int8_t … int64_t (or unsigned) for integer widths 8, 16, 32, 64;
// float, double, and long double for the extended width 256.
struct input_target {
    void* variable = nullptr;
    uint32_t type_word = 0;
};

// Whether the line editor can hold a target of this type.
bool is_known_target_type(uint32_t type_word);

// Empties a target before typing starts: blanks for fixed-length text, no bytes for
// other text, zero for a number unless its type word keeps the value.
void reset_input_target(const input_target& target);

// Splits `typed` into comma-separated fields with the quote rules and puts the last
// field in `field`. Returns its index from 0, or -1 when the text is refused: more
// fields than `target_count`, or a character after a closing quote.
int32_t split_last_field(std::string_view typed, int32_t target_count, bool whole_line,
                         std::string& field);

// Checks a field against its target and assigns it when valid.
bool accept_field(std::string_view field, const input_target& target);

// The numeric part: integer and floating fields (input_number.cpp).
bool accept_number(std::string_view field, uint32_t type_word, void* variable);

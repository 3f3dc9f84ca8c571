// One numeric field of a picture string as the parser found it, and its rendering:
// the part of formatted output that turns a digit text into the field's characters.
#pragma once
#include "runtime/strings/digit_text.h"

#include <cstdint>
#include <string>

struct picture_field {
    bool leading_plus = false;
    bool currency = false;  // "$" in front of the digits
    bool star_fill = false; // "*" instead of blanks for unused leading positions
    bool comma = false;     // thousands separators
    bool point = false;
    bool trailing_plus = false;
    bool trailing_minus = false;
    int32_t integer_positions = 0; // before the point: digits and commas
    int32_t fraction_digits = 0;
    int32_t exponent_digits = 0; // 0, or 2 for "^^^^" and 3 for "^^^^^"
};

// Appends the field showing `number`, rounded half up on the magnitude at the last
// shown digit, or prefixed with "%" and widened when it does not fit.
void render_picture_field(const picture_field& field, const digit_text& number, std::string& out);

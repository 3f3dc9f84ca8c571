// One numeric field of a picture string as the parser found it, and its rendering:
// the part of formatted output that turns a digit text, or a single-precision value,
// into the field's characters.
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
    bool operator==(const picture_field&) const = default;
};

// "#.####": one position, a point and four fraction digits, as the texture points use.
constexpr picture_field digit_point_four{
    .point = true, .integer_positions = 1, .fraction_digits = 4};

// Appends the field showing `number`, rounded half up on the magnitude at the last
// shown digit, or prefixed with "%" and widened when it does not fit.
void render_picture_field(const picture_field& field, const digit_text& number, std::string& out);

// The same for a finite single-precision value, whose digits are made here for the
// field: "#.####" and a value below 10^9 in magnitude take a short branch, every other
// pair the value's 256-digit text and render_picture_field.
void render_single_field(const picture_field& field, float value, std::string& out);

// Test seams: false sends every value through the general branch, so that the tests
// hold the two branches against each other; and how many fields the short one made.
extern bool digit_point_shortcut_on;
extern uint64_t digit_point_shortcut_fields;

// Rendering of a numeric picture field: the layout (sign position, separators,
// overflow, the shown exponent), the characters, and the one rounding pass that
// renders the field again when the first digit not shown is 5 or more; and a single's
// field, with the "#.####" field's short branch first.
#include "runtime/strings/picture_field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// The field as one rendering sees it, after the value has claimed its sign position
// and any widening.
struct layout {
    int32_t integer_positions; // total width before the point, separators included
    int32_t fraction_digits;
    bool point;
    int64_t digit_positions = 0; // integer positions that hold digits (no exponent)
    int64_t integer_digits = 0;  // of the value: count + exponent
    bool sign_position = false;
    bool zero_sign = false; // the sign position shows "0"
    bool overflow = false;
    int64_t shown_exponent = 0;
    int32_t exponent_digits = 0;
};

// Hands out the value's digits in order; "0" once they run out.
struct digit_reader {
    const digit_text& number;
    int32_t used = 0;
    char next() { return used < number.count ? number.digits[used++] : '0'; }
};

bool all_zero(const digit_text& number) {
    return std::all_of(number.digits, number.digits + number.count,
                       [](char d) { return d == '0'; });
}

int32_t decimal_width(int64_t value) {
    int32_t width = 1;
    for (value = std::llabs(value); value >= 10; value /= 10) ++width;
    return width;
}

// A zero whose one integer digit has no integer position to go to shows no integer
// digit at all (".00" rather than an overflow).
void drop_integer_zero(const digit_text& number, layout& l) {
    if (l.integer_digits == 1 && l.integer_positions <= 0 && all_zero(number)) l.integer_digits = 0;
}

void lay_out_plain(const picture_field& field, const digit_text& number, bool signed_field,
                   layout& l) {
    if (number.negative && !signed_field) {
        l.sign_position = true;
        --l.integer_positions;
    }
    // A quarter of the positions is kept for the separators.
    l.digit_positions = l.integer_positions;
    if (field.comma) l.digit_positions -= l.integer_positions / 4;
    drop_integer_zero(number, l);
    if (l.integer_digits > l.digit_positions) {
        l.overflow = true;
        l.digit_positions = l.integer_digits;
        int64_t width =
            field.comma ? (l.integer_digits - 1) / 3 + l.integer_digits : l.integer_digits;
        l.integer_positions = static_cast<int32_t>(width);
    }
}

void lay_out_exponent(const picture_field& field, const digit_text& number, bool signed_field,
                      layout& l) {
    if (!signed_field) { // the sign always has its position, in front of the digits
        l.sign_position = true;
        if (--l.integer_positions < 0) {
            l.integer_positions = 0;
            if (--l.fraction_digits == 0) {
                l.point = false;
                l.integer_positions = 1;
            }
        }
    }
    drop_integer_zero(number, l);
    if (l.sign_position && !number.negative && l.integer_positions == 0) {
        // A positive value gives its sign position back to a digit, or to a "0" in
        // front of the point when the field has fraction digits.
        l.sign_position = l.zero_sign = l.fraction_digits > 0;
        l.integer_positions = l.fraction_digits > 0 ? 0 : 1;
    }
    if (l.integer_positions == 0 && l.fraction_digits == 0) {
        l.overflow = true;
        l.integer_positions = 1;
    }
    l.shown_exponent = (l.integer_digits - 1) - (l.integer_positions - 1);
    l.exponent_digits = field.exponent_digits;
    if (decimal_width(l.shown_exponent) > l.exponent_digits) {
        l.overflow = true;
        l.exponent_digits = decimal_width(l.shown_exponent);
    }
}

layout lay_out(const picture_field& field, const digit_text& number) {
    layout l{field.integer_positions, field.fraction_digits, field.point};
    l.integer_digits = static_cast<int64_t>(number.count) + number.exponent;
    bool signed_field = field.leading_plus || field.trailing_plus || field.trailing_minus;
    if (field.exponent_digits > 0)
        lay_out_exponent(field, number, signed_field, l);
    else
        lay_out_plain(field, number, signed_field, l);
    return l;
}

void put_digits(std::string& out, digit_reader& digits, int64_t count) {
    for (int64_t i = 0; i < count; ++i) out += digits.next();
}

void render_exponent_form(const picture_field& field, const layout& l, digit_reader& digits,
                          std::string& out) {
    if (field.currency) out += '$';
    if (l.sign_position) out += digits.number.negative ? '-' : l.zero_sign ? '0' : ' ';
    put_digits(out, digits, l.integer_positions);
    if (l.point) out += '.';
    put_digits(out, digits, l.fraction_digits);
    out += digits.number.exponent_letter;
    out += l.shown_exponent < 0 ? '-' : '+';
    std::string magnitude = std::to_string(std::llabs(l.shown_exponent));
    out.append(static_cast<size_t>(l.exponent_digits) - magnitude.size(), '0');
    out += magnitude;
}

void render_plain_form(const picture_field& field, const layout& l, digit_reader& digits,
                       std::string& out) {
    int64_t width = std::max<int64_t>(l.integer_digits, 0);
    if (field.comma) width += (width - 1) / 3;
    int64_t padding = std::max<int64_t>(l.integer_positions - width, 0);
    bool leading_zero = width == 0 && padding > 0; // "0.50" rather than " .50"
    out.append(static_cast<size_t>(padding - leading_zero), field.star_fill ? '*' : ' ');
    if (l.sign_position) out += '-';
    if (field.currency) out += '$';
    if (leading_zero) out += '0';
    for (int64_t left = width; left > 0; --left)
        out += field.comma && left % 4 == 0 ? ',' : digits.next();
    if (l.point) out += '.';
    int64_t zeros = std::clamp<int64_t>(-l.integer_digits, 0, l.fraction_digits);
    out.append(static_cast<size_t>(zeros), '0');
    put_digits(out, digits, l.fraction_digits - zeros);
}

// Renders the field once; returns how many of the value's digits it showed.
int32_t render_once(const picture_field& field, const digit_text& number, std::string& out) {
    layout l = lay_out(field, number);
    digit_reader digits{number};
    if (l.overflow) out += '%';
    if (field.leading_plus) out += number.negative ? '-' : '+';
    if (field.exponent_digits > 0)
        render_exponent_form(field, l, digits, out);
    else
        render_plain_form(field, l, digits, out);
    if (field.trailing_plus) out += number.negative ? '-' : '+';
    if (field.trailing_minus) out += number.negative ? '-' : ' ';
    return digits.used;
}

// Adds one at the last shown digit (before the first when none was shown), carrying
// through nines; a carry out of the first digit makes the value one digit longer.
void round_up(digit_text& number, int32_t shown) {
    for (int32_t i = shown - 1; i >= 0; --i) {
        if (number.digits[i] != '9') {
            ++number.digits[i];
            return;
        }
        number.digits[i] = '0';
    }
    std::memmove(number.digits + 1, number.digits, static_cast<size_t>(number.count));
    number.digits[0] = '1';
    ++number.count;
}
} // namespace

void render_picture_field(const picture_field& field, const digit_text& number, std::string& out) {
    std::string first;
    int32_t shown = render_once(field, number, first);
    // Round half up on the magnitude, decided by the first digit not shown alone.
    if (shown >= number.count || number.digits[shown] < '5') {
        out += first;
        return;
    }
    digit_text rounded = number;
    round_up(rounded, shown);
    render_once(field, rounded, out);
}

bool digit_point_shortcut_on = true;
uint64_t digit_point_shortcut_fields = 0;

void render_single_field(const picture_field& field, float value, std::string& out) {
    // A texture point line is two "#.####" fields of values below 10^9: their
    // characters come from the value scaled by 10,000, without the 256 digits. Two
    // singles through "#.#### #.####," take 123 ns instead of 339 (numbers_bench), and
    // the 2M-triangle grid of tests/bench/floor_bench.sh (1,002,001 texture points)
    // converts in 0.94 s instead of 1.15 (medians of 7 runs taking turns, pinned).
    if (field == digit_point_four && std::fabs(value) < 1e9f && digit_point_shortcut_on) {
        ++digit_point_shortcut_fields;
        bool negative = std::signbit(value); // a negative zero shows its sign
        // A float holds at most 24 significant bits; times 10,000 (14 bits) that is
        // still exact in a double, and so is the fraction below the last shown digit.
        double scaled = std::fabs(static_cast<double>(value)) * 10000.0;
        double whole = std::floor(scaled);
        // Half up on the magnitude, decided by the first digit not shown: the fraction
        // is at least one half exactly when that digit is 5 or more.
        uint64_t units = static_cast<uint64_t>(whole) + (scaled - whole >= 0.5 ? 1 : 0);
        uint64_t integer_part = units / 10000;
        // The one position holds a digit, or the sign of a negative value; anything
        // more widens the field and marks it.
        bool overflow = negative ? integer_part > 0 : integer_part > 9;
        char text[16]; // the longest: "%-999999999.9999"
        char* end = text;
        if (overflow) *end++ = '%';
        if (negative) *end++ = '-';
        if (!negative || integer_part > 0) end = std::to_chars(end, text + 11, integer_part).ptr;
        *end++ = '.';
        uint64_t fraction = units % 10000;
        for (int i = 3; i >= 0; --i, fraction /= 10)
            end[i] = static_cast<char>('0' + fraction % 10);
        out.append(text, static_cast<size_t>(end + 4 - text));
        return;
    }
    digit_text number;
    scientific_digit_text(value, 'E', number);
    render_picture_field(field, number, out);
}

// The conversion of a scanned numeric field and its fit to the target type, and the
// scan over the byte-source seam for readers that have no source type of their own.
#include "runtime/strings/number_scan.h"

#include "runtime/strings/number_field_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace field_scan;

namespace {
// The seam as a source type: every character is a call through its pointers.
struct seam_source {
    const byte_source& seam;
    bool begin() { return seam.begin(seam.context); }
    int32_t next() { return seam.read_byte(seam.context); }
    void finish(int32_t stopping) { seam.finish(seam.context, stopping); }
};

// ---- conversion of the store

// Hexadecimal and octal digits accumulate into 64 bits read as a signed number, so
// &HFFFFFFFFFFFFFFFF is -1 for every target.
bool convert_radix(const number_scan& number, long double& value) {
    int bits = number.base == radix::hexadecimal ? 4 : 3;
    bool too_many = number.base == radix::hexadecimal
                        ? number.count > 16
                        : number.count >= 23 || (number.count == 22 && number.digits[0] > '1');
    if (too_many) return false;
    uint64_t total = 0;
    for (int32_t i = 0; i < number.count; ++i) {
        char d = number.digits[i];
        int digit = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
        total = total << bits | static_cast<uint64_t>(digit);
    }
    value = static_cast<int64_t>(total);
    return true;
}

// At the exponent 308 a value fits while its first 17 digits do not exceed those of
// the largest double.
bool beyond_largest_double(const number_scan& number) {
    const char* largest = "17976931348623157";
    for (int32_t i = 0; i < number.count && i < 17; ++i) {
        if (number.digits[i] != largest[i]) return number.digits[i] > largest[i];
    }
    return false;
}

// "d.ddddE±x" of the first 17 digits, read back rounded to the nearest double.
bool convert_decimal(const number_scan& number, long double& value) {
    if (number.exponent > 308 || (number.exponent == 308 && beyond_largest_double(number)))
        return false;
    if (number.exponent < -324) {
        value = 0;
        return true;
    }
    char text[48];
    char* out = text;
    if (number.negative) *out++ = '-';
    *out++ = number.digits[0];
    *out++ = '.';
    int32_t shown = std::min(number.count, 17);
    if (shown > 1)
        out = std::copy(number.digits + 1, number.digits + shown, out);
    else
        *out++ = '0'; // a single digit is written "d.0"
    *out++ = 'E';
    out = std::to_chars(out, text + sizeof text, number.exponent).ptr;
    double read = 0;
    // The only range error left is an underflow, which the C conversion reads as 0.
    if (std::from_chars(text, out, read).ec == std::errc::result_out_of_range)
        read = number.negative ? -0.0 : 0.0;
    value = read;
    return true;
}

// Up to 15 digits under a power of ten of at most 22 in magnitude: the digits read as
// an integer and the power are both exact doubles, so one multiplication or division
// rounds to the same double as reading the text does. Most fields are like that: a
// texture coordinate read by the state machine converts in 18 ns instead of 27
// (numbers_bench). The scan's first branch (scan_short_plain) leaves only fields that
// this conversion takes, and stores no digits for them.
bool convert_short_decimal(const number_scan& number, long double& value, bool& whole) {
    if (number.count > 15) return false;
    int64_t power = number.exponent - (number.count - 1);
    double read = 0;
    if (!exact_decimal(number.leading, power, read)) return false;
    value = number.negative ? -read : read;
    whole = power >= 0;
    return true;
}

// `whole` tells that the value is known to be a whole number, so that an integer
// target need not round it.
bool convert(const number_scan& number, long double& value, bool& whole) {
    value = 0;
    whole = true;
    if (number.count == 0) return true; // no digits: 0, whatever sign was seen
    if (number.base != radix::decimal) return convert_radix(number, value);
    if (convert_short_decimal(number, value, whole)) return true;
    whole = false;
    return convert_decimal(number, value);
}

// ---- the fit to the target type

long double round_half_even(long double value) {
    long double below = std::floor(value);
    long double rest = value - below; // exact: |value| <= 2^63 has no bits below 2^-1 lost
    if (rest == 0) return value;      // a whole number already, as most fields are
    // `below` is whole, so it is odd exactly when its half is not whole.
    bool odd = std::floor(below * 0.5L) != below * 0.5L;
    if (rest > 0.5L || (rest == 0.5L && odd)) below += 1;
    return below;
}

// 2^bits as a long double, exact for every width a type word can hold.
long double power_of_two(int bits) {
    if (bits >= 0 && bits < 64) return static_cast<long double>(uint64_t{1} << bits);
    return std::ldexp(1.0L, bits);
}

bool fits_integer(long double rounded, uint32_t type_word) {
    int width = static_cast<int>(type_word & type_width);
    if (type_word & type_unsigned) return rounded >= 0 && rounded <= power_of_two(width) - 1;
    long double half = power_of_two(width - 1);
    return rounded >= -half && rounded <= half - 1;
}

// The value for the target, or false when it does not fit.
bool fit_to_type(long double& value, uint32_t type_word, bool whole) {
    if (type_word & type_floating) {
        // The limit as a double, like the value it is compared with: a field that
        // reads exactly the limit fits.
        bool single = (type_word & type_width) < 64;
        return !single || std::fabs(value) <= 3.402823466E+38;
    }
    if (value < -0x1p63L || value > 0x1p63L) return false;
    if (!whole) value = round_half_even(value);
    return fits_integer(value, type_word);
}

} // namespace

bool field_scan::converted_value(const number_scan& number, uint32_t type_word,
                                 long double& value) {
    bool whole = false;
    return convert(number, value, whole) && fit_to_type(value, type_word, whole);
}

long double read_number(const byte_source& source, uint32_t type_word) {
    seam_source seam{source};
    return read_number_from(seam, type_word);
}

bool exact_decimal(uint64_t digits, int64_t power, double& value) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits >= (uint64_t{1} << 53) || power < -22 || power > 22) return false;
    auto magnitude = static_cast<double>(digits);
    value = power >= 0 ? magnitude * powers[power] : magnitude / powers[-power];
    return true;
}

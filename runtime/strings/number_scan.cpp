// The numeric field scan: blanks, then a radix prefix ("&H", "&O") or a decimal number
// read by a small state machine into a 256-digit store with a power of ten; then the
// conversion of the store and the fit to the target type.
#include "runtime/strings/number_scan.h"

#include "runtime/frame/rt_error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
constexpr int32_t max_digits = 256;
constexpr int32_t max_exponent_digits = 18; // an int64 holds any 18 decimal digits

enum class scan_result { ok, too_long, no_data, failed };
enum class radix { decimal, hexadecimal, octal };

struct number_scan {
    bool negative = false;
    radix base = radix::decimal;
    char digits[max_digits];
    int32_t count = 0;
    int64_t exponent = 0;           // power of ten of the first stored digit
    int32_t stopping = end_of_data; // the character that ended the field
};

// The decimal state machine's own state besides the store.
struct decimal_scan {
    number_scan& number;
    int state = 0; // 0 start, 1 integer part, 2 fraction, 3 exponent letter, 4 exponent
    bool exponent_negative = false;
    int64_t explicit_exponent = 0;
    int32_t exponent_digits = 0;
    bool too_long = false;
};

// The scan reads through a small source type, so that another kind of source can be
// given to it without the seam's calls through pointers.
struct seam_source {
    const byte_source& seam;
    bool begin() { return seam.begin(seam.context); }
    int32_t next() { return seam.read_byte(seam.context); }
    void finish(int32_t stopping) { seam.finish(seam.context, stopping); }
};

template <typename Source>
int32_t next_byte(Source& source) {
    return source.next();
}

bool store_digit(number_scan& number, int32_t c) {
    if (number.count == max_digits) return false;
    number.digits[number.count++] = static_cast<char>(c);
    return true;
}

// ---- the decimal state machine: each take_ returns false when the character ends
// the field

bool take_sign(decimal_scan& scan, int32_t c) {
    bool* negative = scan.state == 0   ? &scan.number.negative
                     : scan.state == 3 ? &scan.exponent_negative
                                       : nullptr;
    if (!negative) return false;
    if (c == '-') *negative = true;
    scan.state = scan.state == 0 ? 1 : 4;
    return true;
}

bool take_point(decimal_scan& scan) {
    if (scan.state >= 2) return false;
    if (scan.number.count == 0) scan.number.exponent = -1;
    scan.state = 2;
    return true;
}

bool take_exponent_letter(decimal_scan& scan) {
    if (scan.state >= 3) return false;
    scan.state = 3;
    return true;
}

bool take_exponent_digit(decimal_scan& scan, int32_t c) {
    scan.state = 4;
    if (c == '0' && scan.exponent_digits == 0) return true;
    if (scan.exponent_digits == max_exponent_digits) {
        scan.too_long = true;
        return false;
    }
    ++scan.exponent_digits;
    scan.explicit_exponent = scan.explicit_exponent * 10 + (c - '0');
    return true;
}

// Leading zeros are never stored; they only move the power of ten of a fraction.
bool take_digit(decimal_scan& scan, int32_t c) {
    number_scan& number = scan.number;
    if (scan.state >= 3) return take_exponent_digit(scan, c);
    bool leading_zero = c == '0' && number.count == 0;
    if (scan.state <= 1) {
        scan.state = 1;
        if (leading_zero) return true;
        if (number.count > 0) ++number.exponent;
    } else if (leading_zero) {
        --number.exponent;
        return true;
    }
    scan.too_long = !store_digit(number, c);
    return !scan.too_long;
}

bool take_character(decimal_scan& scan, int32_t c) {
    switch (c) {
    case '-':
    case '+': return take_sign(scan, c);
    case '.': return take_point(scan);
    case 'E':
    case 'e':
    case 'D':
    case 'd': return take_exponent_letter(scan);
    default: return c >= '0' && c <= '9' && take_digit(scan, c);
    }
}

// The end of a scan at character `c`, unless reading failed.
scan_result stopped_at(number_scan& number, int32_t c, scan_result result) {
    if (c == read_failed) return scan_result::failed;
    number.stopping = c;
    return result;
}

template <typename Source>
scan_result scan_decimal(Source& source, number_scan& number, int32_t c) {
    decimal_scan scan{number};
    while (c != read_failed && take_character(scan, c)) c = next_byte(source);
    if (scan.too_long) return stopped_at(number, c, scan_result::too_long);
    number.exponent += scan.exponent_negative ? -scan.explicit_exponent : scan.explicit_exponent;
    return stopped_at(number, c, scan_result::ok);
}

// ---- radix prefixes

bool is_radix_digit(int32_t c, radix base) {
    if (c >= '0' && c <= '7') return true;
    if (base == radix::octal) return false;
    return (c >= '8' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// After "&": "H" or "O" and their digits; any other character gives the value 0.
template <typename Source>
scan_result scan_radix(Source& source, number_scan& number) {
    int32_t c = next_byte(source);
    if (c == 'H' || c == 'h')
        number.base = radix::hexadecimal;
    else if (c == 'O' || c == 'o')
        number.base = radix::octal;
    else
        return stopped_at(number, c, scan_result::ok);
    for (c = next_byte(source);; c = next_byte(source)) {
        if (c == read_failed || !is_radix_digit(c, number.base))
            return stopped_at(number, c, scan_result::ok);
        if (!store_digit(number, c)) return stopped_at(number, c, scan_result::too_long);
    }
}

template <typename Source>
scan_result scan_field(Source& source, number_scan& number) {
    int32_t c = next_byte(source);
    while (c == ' ') c = next_byte(source); // blanks only: a tab is an ordinary character
    if (c == read_failed) return scan_result::failed;
    if (c == end_of_data) return scan_result::no_data;
    if (c == '&') return scan_radix(source, number);
    return scan_decimal(source, number, c);
}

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
// rounds to the same double as reading the text does. Most fields are like that.
bool convert_short_decimal(const number_scan& number, long double& value, bool& whole) {
    constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (number.count > 15) return false;
    int64_t power = number.exponent - (number.count - 1);
    if (power < -22 || power > 22) return false;
    uint64_t digits = 0;
    for (int32_t i = 0; i < number.count; ++i)
        digits = digits * 10 + static_cast<uint64_t>(number.digits[i] - '0');
    double magnitude = static_cast<double>(digits);
    double read = power >= 0 ? magnitude * powers[power] : magnitude / powers[-power];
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

namespace {
template <typename Source>
long double read_from(Source& source, uint32_t type_word) {
    if (pending_error) return 0;
    if (!source.begin()) return 0;
    number_scan number;
    scan_result result = scan_field(source, number);
    if (result == scan_result::failed) return 0;
    source.finish(number.stopping);
    long double value = 0;
    bool whole = false;
    if (result == scan_result::no_data) {
        rt_error(62);
        return 0;
    }
    if (result == scan_result::too_long || !convert(number, value, whole) ||
        !fit_to_type(value, type_word, whole)) {
        rt_error(6);
        return 0;
    }
    return value;
}
} // namespace

long double read_number(const byte_source& source, uint32_t type_word) {
    seam_source seam{source};
    return read_from(seam, type_word);
}

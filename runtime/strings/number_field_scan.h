// The scan of one numeric field, over any source type that offers next() (and, for
// read_number_from, begin() and finish(stopping)): blanks, then a radix prefix ("&H",
// "&O") or a decimal number read by a small state machine into a 256-digit store with
// a power of ten. A reader instantiates it with its own source, so that a character
// costs no call through a pointer; a source that shows the bytes it holds in memory
// has the short plain field read there at once. The conversion of the store is
// number_scan.cpp's.
#pragma once
#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"
#include "runtime/strings/byte_source.h"
#include "runtime/strings/type_words.h"

#include <concepts>
#include <cstdint>
#include <string_view>

namespace field_scan {
constexpr int32_t max_digits = 256;
constexpr int32_t max_exponent_digits = 18; // an int64 holds any 18 decimal digits

enum class scan_result { ok, too_long, no_data, failed };
enum class radix { decimal, hexadecimal, octal };

struct number_scan {
    bool negative = false;
    radix base = radix::decimal;
    char digits[max_digits];
    int32_t count = 0;
    uint64_t leading = 0;           // the first 19 digits as a whole number (decimal only)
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

inline bool store_digit(number_scan& number, int32_t c) {
    if (number.count == max_digits) return false;
    if (number.count < 19) number.leading = number.leading * 10 + static_cast<uint64_t>(c - '0');
    number.digits[number.count++] = static_cast<char>(c);
    return true;
}

// ---- the decimal state machine: each take_ returns false when the character ends
// the field

inline bool take_sign(decimal_scan& scan, int32_t c) {
    bool* negative = scan.state == 0   ? &scan.number.negative
                     : scan.state == 3 ? &scan.exponent_negative
                                       : nullptr;
    if (!negative) return false;
    if (c == '-') *negative = true;
    scan.state = scan.state == 0 ? 1 : 4;
    return true;
}

inline bool take_point(decimal_scan& scan) {
    if (scan.state >= 2) return false;
    if (scan.number.count == 0) scan.number.exponent = -1;
    scan.state = 2;
    return true;
}

inline bool take_exponent_letter(decimal_scan& scan) {
    if (scan.state >= 3) return false;
    scan.state = 3;
    return true;
}

inline bool take_exponent_digit(decimal_scan& scan, int32_t c) {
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
inline bool take_digit(decimal_scan& scan, int32_t c) {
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

inline bool take_character(decimal_scan& scan, int32_t c) {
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
inline scan_result stopped_at(number_scan& number, int32_t c, scan_result result) {
    if (c == read_failed) return scan_result::failed;
    number.stopping = c;
    return result;
}

template <typename Source>
scan_result scan_decimal(Source& source, number_scan& number, int32_t c) {
    decimal_scan scan{number};
    while (c != read_failed && take_character(scan, c)) c = source.next();
    if (scan.too_long) return stopped_at(number, c, scan_result::too_long);
    number.exponent += scan.exponent_negative ? -scan.explicit_exponent : scan.explicit_exponent;
    return stopped_at(number, c, scan_result::ok);
}

// ---- radix prefixes

inline bool is_radix_digit(int32_t c, radix base) {
    if (c >= '0' && c <= '7') return true;
    if (base == radix::octal) return false;
    return (c >= '8' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// After "&": "H" or "O" and their digits; any other character gives the value 0.
template <typename Source>
scan_result scan_radix(Source& source, number_scan& number) {
    int32_t c = source.next();
    if (c == 'H' || c == 'h')
        number.base = radix::hexadecimal;
    else if (c == 'O' || c == 'o')
        number.base = radix::octal;
    else
        return stopped_at(number, c, scan_result::ok);
    for (c = source.next();; c = source.next()) {
        if (c == read_failed || !is_radix_digit(c, number.base))
            return stopped_at(number, c, scan_result::ok);
        if (!store_digit(number, c)) return stopped_at(number, c, scan_result::too_long);
    }
}

// The decimal scanner's first branch, for bytes in memory: the short plain field,
// blanks, a sign, up to 15 significant digits with at most one point, ended by a
// blank, a comma or a line-end byte within [at, end), and a power of ten of at least
// -22. Stores what the state machine would store for it except the digits themselves,
// which the conversion of such a field never needs (it takes the whole number), and
// returns the byte after the one that ended it; null, with `number` untouched, for any
// other field (an exponent, a radix prefix, more digits, another ending, or the end of
// the bytes), which the state machine then reads.
[[gnu::always_inline]] inline const uint8_t* scan_short_plain(const uint8_t* at, const uint8_t* end,
                                                              number_scan& number) {
    while (at != end && *at == ' ') ++at;
    if (at == end) return nullptr;
    bool negative = *at == '-';
    if (negative || *at == '+') ++at;
    auto digit_at = [&](const uint8_t* p) { return p != end && *p >= '0' && *p <= '9'; };
    const uint8_t* first = at;
    while (digit_at(at) && *at == '0') ++at; // leading zeros are never stored
    int32_t count = 0;
    uint64_t leading = 0;
    for (; digit_at(at); ++at, ++count) leading = leading * 10 + (*at - '0');
    // The power of ten of the first stored digit: the integer digits after it.
    int64_t exponent = count > 0 ? count - 1 : 0;
    bool any_digit = at != first;
    if (at != end && *at == '.') {
        ++at;
        const uint8_t* fraction = at;
        if (count == 0) {
            while (digit_at(at) && *at == '0') ++at;
            exponent = -1 - (at - fraction); // each leading zero moves the power down
        }
        for (; digit_at(at); ++at, ++count) leading = leading * 10 + (*at - '0');
        any_digit = any_digit || at != fraction;
    }
    if (!any_digit || count > 15 || at == end) return nullptr;
    if (exponent - (count - 1) < -22) return nullptr;
    uint8_t stopping = *at;
    if (stopping != ' ' && stopping != ',' && stopping != 13 && stopping != 10) return nullptr;
    number.negative = negative;
    number.count = count;
    number.leading = leading;
    number.exponent = exponent;
    number.stopping = stopping;
    return at + 1;
}

// A source whose next bytes may lie in memory: ahead() shows them (none taken), and
// take(n) takes n of them as n calls of next() would.
template <typename Source>
concept shows_bytes_ahead = requires(Source& source) {
    { source.ahead() } -> std::same_as<std::string_view>;
    source.take(int64_t{0});
};

// Scans one field from `source`: the result, and `number` with the character that
// ended the field (taken). Where the source shows its bytes, the short plain field
// that ends among them is read there in one pass first (scan_short_plain); every other
// field goes through the state machine. The first branch earns 0.17 s of the grid's
// 1.19 s (conversion_bench; files_bench: 2 million six-number statements in 0.124 s
// against 0.185 s).
template <typename Source>
scan_result scan_field(Source& source, number_scan& number) {
    if constexpr (shows_bytes_ahead<Source>) {
        std::string_view bytes = source.ahead();
        const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
        if (const uint8_t* after = scan_short_plain(first, first + bytes.size(), number)) {
            source.take(after - first);
            return scan_result::ok;
        }
    }
    int32_t c = source.next();
    while (c == ' ') c = source.next(); // blanks only: a tab is an ordinary character
    if (c == read_failed) return scan_result::failed;
    if (c == end_of_data) return scan_result::no_data;
    if (c == '&') return scan_radix(source, number);
    return scan_decimal(source, number, c);
}

// The value of a scanned store by the general conversion (see value_of).
bool converted_value(const number_scan& number, uint32_t type_word, long double& value);

// The value of a scanned store fitted to the target type word (integers rounded half
// to even), or false when it does not fit. First, a whole decimal number of up to 15
// digits for an integer target of up to 63 bits, as most index fields are: its digits
// are an exact double, so the general conversion gives this very integer, and the
// same verdict as comparing it with the target's range in integer arithmetic.
inline bool value_of(const number_scan& number, uint32_t type_word, long double& value) {
    uint32_t width = type_word & type_width;
    bool whole = number.base == radix::decimal && number.count > 0 && number.count <= 15 &&
                 number.exponent == number.count - 1;
    if (!whole || (type_word & type_floating) || width < 1 || width > 63)
        return converted_value(number, type_word, value);
    auto magnitude = static_cast<int64_t>(number.leading);
    int64_t whole_value = number.negative ? -magnitude : magnitude;
    value = static_cast<long double>(whole_value);
    if (type_word & type_unsigned)
        return whole_value >= 0 && (width == 63 || whole_value <= (int64_t{1} << width) - 1);
    return whole_value >= -(int64_t{1} << (width - 1)) &&
           whole_value <= (int64_t{1} << (width - 1)) - 1;
}
} // namespace field_scan

// One field from a source that has begun (see read_number_from), stored into `value`
// (0 after an error). Stored in place: a long double handed back through the x87
// stack and stored again cost a tenth of a six-number statement (files_bench: 0.155 s
// against 0.140 s for 2 million).
template <typename Source>
void scan_number_into(Source& source, uint32_t type_word, long double& value) {
    using namespace field_scan;
    number_scan number;
    scan_result result = scan_field(source, number);
    if (result == scan_result::failed) {
        value = 0;
        return;
    }
    source.finish(number.stopping);
    if (result == scan_result::no_data) {
        value = 0;
        rt_error(error_input_past_end_of_file);
        return;
    }
    if (result == scan_result::too_long || !value_of(number, type_word, value)) {
        value = 0;
        rt_error(error_overflow);
    }
}

// One field from a source that has begun, as its value.
template <typename Source>
long double scan_number_from(Source& source, uint32_t type_word) {
    long double value;
    scan_number_into(source, type_word, value);
    return value;
}

// Scans one numeric field from `source` and returns its value fitted to the target.
// Errors: 6 for a value that does not fit or a field too long to hold, 62 when the
// source ends before the field; the value is then 0. Returns 0 at once while an error
// is pending.
template <typename Source>
long double read_number_from(Source& source, uint32_t type_word) {
    if (pending_error) return 0;
    if (!source.begin()) return 0;
    return scan_number_from(source, type_word);
}

// Numeric fields of the line editor: integers (decimal, "&H" hexadecimal, "&O"
// octal) and floating values with their syntax and size limits. A field is checked
// while it is typed, so every valid beginning of a number is accepted too.
#include "runtime/screen/input_check.h"

#include <cstdlib>
#include <cstring>

namespace {
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int digit_value(char c) {
    if (is_digit(c)) return c - '0';
    char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

uint64_t all_ones(int bits) {
    return bits >= 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
}

// "&", "&H…" or "&O…" (either case): at most as many digits, leading zeros
// included, as 2^bits - 1 has in that radix, and a value not above it.
bool radix_value(std::string_view field, int bits, uint64_t& value) {
    value = 0;
    if (field.size() == 1) return true;
    char kind = static_cast<char>(field[1] | 0x20);
    int shift = kind == 'h' ? 4 : kind == 'o' ? 3 : 0;
    if (shift == 0) return false;
    std::string_view digits = field.substr(2);
    if (digits.size() > static_cast<size_t>((bits + shift - 1) / shift)) return false;
    uint64_t limit = all_ones(bits);
    for (char c : digits) {
        int d = digit_value(c);
        if (d < 0 || d >= (1 << shift) || value > (limit >> shift)) return false;
        value = value << shift | static_cast<uint64_t>(d);
    }
    return true;
}

// Decimal digits without a leading zero (a lone "0" and no digits are fine).
bool decimal_value(std::string_view digits, uint64_t& value) {
    value = 0;
    if (digits.size() > 1 && digits[0] == '0') return false;
    for (char c : digits) {
        if (!is_digit(c)) return false;
        auto d = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - d) / 10) return false;
        value = value * 10 + d;
    }
    return true;
}

void store_integer(void* variable, int bits, uint64_t raw) {
    // Raw bits of the variable's width, so "&HFFFF" reads -1 in a signed 16-bit one.
    auto b8 = static_cast<uint8_t>(raw);
    auto b16 = static_cast<uint16_t>(raw);
    auto b32 = static_cast<uint32_t>(raw);
    switch (bits) {
    case 8: std::memcpy(variable, &b8, 1); break;
    case 16: std::memcpy(variable, &b16, 2); break;
    case 32: std::memcpy(variable, &b32, 4); break;
    default: std::memcpy(variable, &raw, 8); break;
    }
}

bool accept_integer(std::string_view field, uint32_t type_word, void* variable) {
    int bits = static_cast<int>(type_word & type_width);
    bool is_unsigned = type_word & type_unsigned;
    uint64_t raw = 0;
    if (!field.empty() && field[0] == '&') {
        if (!radix_value(field, bits, raw)) return false;
    } else {
        bool negative = !field.empty() && field[0] == '-';
        uint64_t magnitude = 0;
        if ((negative && is_unsigned) || !decimal_value(field.substr(negative), magnitude))
            return false;
        uint64_t limit = is_unsigned ? all_ones(bits) : all_ones(bits - 1) + negative;
        if (magnitude > limit) return false;
        raw = negative ? 0 - magnitude : magnitude;
    }
    store_integer(variable, bits, raw);
    return true;
}

// ---- floating fields

struct size_limits {
    int64_t digits;       // significant digits
    int64_t top_exponent; // decimal exponent of 0.ddd x 10^e
    const char* top_digits;
    int64_t bottom_zeros; // zeros right after the point, when there is no integer part
    int64_t bottom_exponent;
    const char* bottom_digits;
};
constexpr size_limits single_limits{8, 39, "3402823", 44, -44, "1401298"};
constexpr size_limits double_limits{16, 309, "17976931", 323, -323, "4940656"};

// The parts of a decimal field: [-] integer digits [. fraction digits] [letter
// [sign] exponent digits].
struct decimal_parts {
    std::string_view integer, fraction;
    int64_t exponent = 0; // as written, held below a million
};

// [sign] digits after the exponent letter; a leading "0" must be the last digit.
bool read_exponent(std::string_view text, int64_t& exponent) {
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    if (text.size() > 1 && text[0] == '0') return false;
    for (char c : text) {
        if (!is_digit(c)) return false;
        if (exponent < 1000000) exponent = exponent * 10 + (c - '0');
    }
    if (negative) exponent = -exponent;
    return true;
}

bool split_decimal(std::string_view field, bool d_exponent, decimal_parts& parts) {
    size_t i = !field.empty() && field[0] == '-';
    size_t start = i;
    while (i < field.size() && is_digit(field[i])) ++i;
    parts.integer = field.substr(start, i - start);
    if (i < field.size() && field[i] == '.') {
        size_t fraction_start = ++i;
        while (i < field.size() && is_digit(field[i])) ++i;
        parts.fraction = field.substr(fraction_start, i - fraction_start);
    }
    // A leading "0" is the whole integer part (then only a point may follow it).
    if (parts.integer.size() > 1 && parts.integer[0] == '0') return false;
    if (i == field.size()) return true;
    // An exponent letter comes only after a non-zero digit of the mantissa.
    char letter = static_cast<char>(field[i] | 0x20);
    bool nonzero_mantissa =
        field.substr(start, i - start).find_first_of("123456789") != std::string_view::npos;
    if (!nonzero_mantissa || !(letter == 'e' || (d_exponent && letter == 'd'))) return false;
    return read_exponent(field.substr(i + 1), parts.exponent);
}

// Compares 0.a with 0.b, digit strings of any length.
int compare_fractions(std::string_view a, std::string_view b) {
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        char x = i < a.size() ? a[i] : '0', y = i < b.size() ? b[i] : '0';
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool within_limits(const decimal_parts& parts, const size_limits& limit) {
    std::string_view integer = parts.integer == "0" ? std::string_view{} : parts.integer;
    std::string_view fraction = parts.fraction == "0" ? std::string_view{} : parts.fraction;
    std::string digits = std::string(integer) + std::string(fraction);
    if (digits.find_first_not_of('0') == std::string::npos) return true; // only zeros
    auto s = static_cast<int64_t>(integer.size());
    int64_t z = s == 0 ? static_cast<int64_t>(fraction.find_first_not_of('0')) : 0;
    std::string_view significant = std::string_view(digits).substr(static_cast<size_t>(z));
    if (static_cast<int64_t>(significant.size()) > limit.digits) return false;
    int64_t exponent = parts.exponent + (s > 0 ? s : -z);
    if (exponent > limit.top_exponent) return false;
    if (exponent == limit.top_exponent && compare_fractions(significant, limit.top_digits) > 0)
        return false;
    if (z >= limit.bottom_zeros || exponent < limit.bottom_exponent) return false;
    return exponent != limit.bottom_exponent ||
           compare_fractions(significant, limit.bottom_digits) >= 0;
}

template <class T>
void store_floating(void* variable, T value) {
    std::memcpy(variable, &value, sizeof value);
}

void store_floating_of_width(void* variable, int bits, long double value) {
    if (bits == 32)
        store_floating(variable, static_cast<float>(value));
    else if (bits == 64)
        store_floating(variable, static_cast<double>(value));
    else
        store_floating(variable, value);
}

// The conversion of a checked decimal field, with "D" read as "E".
void convert_decimal(std::string_view field, int bits, void* variable) {
    std::string text(field);
    for (char& c : text)
        if ((c | 0x20) == 'd') c = 'E';
    if (bits == 32)
        store_floating(variable, std::strtof(text.c_str(), nullptr));
    else if (bits == 64)
        store_floating(variable, std::strtod(text.c_str(), nullptr));
    else
        store_floating(variable, std::strtold(text.c_str(), nullptr));
}

bool accept_floating(std::string_view field, uint32_t type_word, void* variable) {
    int bits = static_cast<int>(type_word & type_width);
    store_floating_of_width(variable, bits, 0);
    if (!field.empty() && field[0] == '&') {
        uint64_t raw = 0;
        if (!radix_value(field, bits == 32 ? 32 : 64, raw)) return false;
        store_floating_of_width(variable, bits, static_cast<long double>(raw));
        return true;
    }
    decimal_parts parts;
    if (!split_decimal(field, bits != 32, parts)) return false;
    if (bits != 256 && !within_limits(parts, bits == 32 ? single_limits : double_limits))
        return false;
    convert_decimal(field, bits, variable);
    return true;
}
} // namespace

bool accept_number(std::string_view field, uint32_t type_word, void* variable) {
    if (type_word & type_floating) return accept_floating(field, type_word, variable);
    return accept_integer(field, type_word, variable);
}

// OBJ record fields and faces, as the scan writes them to its work files.
#include "converter/obj_records.h"

#include "runtime/strings/number_scan.h"
#include "runtime/strings/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
bool is_separator(char c) {
    return c == ' ' || c == '\t';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Digits from `at`; returns how many.
size_t digits_at(std::string_view text, size_t at) {
    size_t count = 0;
    while (at + count < text.size() && is_digit(text[at + count])) ++count;
    return count;
}

// Appends the field, or "0" when it is missing or not a plain number.
std::string_view append_number_field(std::string_view text, size_t& at, std::string& line) {
    std::string_view field = next_field(text, at);
    if (!is_plain_number(field)) field = "0";
    line.append(field);
    return field;
}

// A whole number written as digits with an optional sign, "-" or "+", as the number
// fills the text. from_chars reads the digits alone, which takes no sign of either kind.
bool whole_number(std::string_view text, int64_t& value) {
    bool negative = !text.empty() && text[0] == '-';
    size_t at = !text.empty() && (negative || text[0] == '+') ? 1 : 0;
    std::string_view digits = text.substr(at);
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    uint64_t largest = negative ? uint64_t{1} << 63 : INT64_MAX;
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        magnitude > largest)
        return false;
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// An index as written, `value`: absolute from 1, or relative to the `total` records
// read so far when negative. False for 0 and for one outside 1..total.
bool resolve_value(int64_t value, int64_t total, int64_t& index) {
    index = value < 0 ? total + 1 + value : value;
    return value != 0 && index >= 1 && index <= total;
}

// The same for an index written as `text`; false for a non-number too.
bool resolve_index(std::string_view text, int64_t total, int64_t& index) {
    int64_t value = 0;
    return whole_number(text, value) && resolve_value(value, total, index);
}

// One part of a corner: where it lies in the field, and its digits summed while they
// are plain (an optional sign, then up to 18 digits).
struct corner_part {
    size_t begin = 0, end = 0;
    int64_t sum = 0;
    int32_t digits = 0;
    bool minus = false, plain = true;

    // The part's index; anything but a plain part is read by whole_number.
    bool resolve(std::string_view field, int64_t total, int64_t& index) const {
        if (plain && digits > 0) return resolve_value(minus ? -sum : sum, total, index);
        return resolve_index(field.substr(begin, end - begin), total, index);
    }
};

// The part from `at` up to the next slash or the field's end, where `at` is left.
// Kept in locals while it is read: a part is a handful of bytes.
corner_part read_part(std::string_view field, size_t& at) {
    corner_part part;
    size_t i = at;
    part.begin = i;
    int64_t sum = 0;
    int32_t digits = 0;
    bool minus = false, plain = true;
    const char* bytes = field.data();
    for (; i < field.size() && bytes[i] != '/'; ++i) {
        char c = bytes[i];
        if (is_digit(c) && digits < 18) {
            sum = sum * 10 + (c - '0');
            ++digits;
        } else if ((c == '-' || c == '+') && i == part.begin) {
            minus = c == '-'; // "+3" is the whole number 3, as "003" is
        } else {
            plain = false;
        }
    }
    at = part.end = i;
    part.sum = sum, part.digits = digits, part.minus = minus, part.plain = plain;
    return part;
}

// "v", "v/vt", "v//vn", "v/vt/vn" (an empty texture part names no texture point).
bool read_corner(std::string_view field, const record_counts& counts, face_corner& corner) {
    // The vertex part, the texture part after the first slash, the normal part after
    // the second, and any further slashes counted.
    size_t at = 0;
    corner_part vertex = read_part(field, at), texture, normal;
    corner.slashes = 0;
    if (at < field.size()) {
        corner.slashes = 1;
        texture = read_part(field, ++at);
        if (at < field.size()) {
            corner.slashes = 2;
            normal = read_part(field, ++at);
            for (; at < field.size(); ++at) corner.slashes += field[at] == '/';
        }
    }
    corner.texture = 1;
    corner.normal = 0;
    if (corner.slashes > 2 || !vertex.resolve(field, counts.points, corner.vertex)) return false;
    if (corner.slashes == 2 && normal.end > normal.begin &&
        !normal.resolve(field, counts.normals, corner.normal))
        corner.normal = 0;
    if (corner.slashes == 0 || texture.end == texture.begin) return true;
    return texture.resolve(field, counts.texture_points, corner.texture);
}

} // namespace

std::string_view next_field(std::string_view text, size_t& at) {
    size_t i = at; // in a local: the text's bytes could otherwise be `at` itself
    while (i < text.size() && is_separator(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !is_separator(text[i])) ++i;
    at = i;
    return text.substr(start, i - start);
}

std::string_view trim_blanks_and_tabs(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && is_separator(text[first])) ++first;
    while (last > first && is_separator(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool is_plain_number(std::string_view field) {
    size_t at = 0;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
    size_t whole = digits_at(field, at);
    at += whole;
    size_t fraction = 0;
    if (at < field.size() && field[at] == '.') {
        fraction = digits_at(field, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0) return false;
    if (at < field.size() && (field[at] == 'e' || field[at] == 'E')) {
        ++at;
        if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
        size_t exponent = digits_at(field, at);
        if (exponent == 0) return false;
        at += exponent;
    }
    return at == field.size();
}

namespace {
// The value of a plain number without an exponent whose digits, read as a whole
// number, stay below 2^53 with at most 22 after the point: that number and the power
// of ten are exact doubles, so one division rounds as reading the text does. False
// for any other field, and for one without a digit; so a field it reads is plain.
bool short_plain_value(std::string_view field, double& value) {
    const char* at = field.data();
    const char* end = at + field.size();
    if (at == end) return false;
    if (*at == '-' || *at == '+') ++at;
    auto digit_at = [&](const char* p) { return p != end && is_digit(*p); };
    // Zeros before the first other digit add nothing to the whole number; after the
    // point they count among the places after it. Then up to 15 digits are summed,
    // and the loops stop at the first byte that is not a digit. A loop for each part
    // instead of one that tests for the point at each byte: the 3M fields of the 1M
    // points of a cut of the 1M quads of tests/bench/floor_bench.sh (250k of its
    // faces) take 451M instructions instead of 605M (callgrind).
    const char* first = at;
    while (digit_at(at) && *at == '0') ++at;
    bool any_digit = at != first;
    uint64_t digits = 0;
    int significant = 0, after_point = 0;
    for (; digit_at(at) && significant <= 15; ++at, ++significant)
        digits = digits * 10 + static_cast<uint64_t>(*at - '0');
    if (at != end && *at == '.') {
        const char* fraction = ++at;
        if (significant == 0)
            while (digit_at(at) && *at == '0') ++at;
        for (; digit_at(at) && significant <= 15; ++at, ++significant)
            digits = digits * 10 + static_cast<uint64_t>(*at - '0');
        after_point = static_cast<int>(at - fraction);
        any_digit = any_digit || at != fraction;
    }
    any_digit = any_digit || significant > 0;
    // An exponent, a second point, anything else, or too many digits.
    if (at != end || significant > 15 || after_point > 22) return false;
    double magnitude = 0;
    if (!any_digit || !exact_decimal(digits, -after_point, magnitude)) return false;
    value = field[0] == '-' ? -magnitude : magnitude;
    return true;
}
} // namespace

double plain_number_value(std::string_view field) {
    if (double value = 0; short_plain_value(field, value)) return value;
    if (!field.empty() && field[0] == '+') field.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    (void)end;
    return error == std::errc() ? value : std::numeric_limits<double>::quiet_NaN();
}

size_t append_point_fields(std::string_view text, std::string& line, double xyz[3]) {
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) line += ' ';
        // A short plain field is checked and read in one pass: Sterngarten's scan and
        // scene take 59.5 ms instead of 61.2, the 2M-triangle grid's 0.95 s instead of
        // 0.97 (tests/bench/floor_bench.sh's models, medians of 7 runs taking turns).
        size_t from = at;
        std::string_view field = next_field(text, at);
        if (short_plain_value(field, xyz[i])) {
            line.append(field);
            continue;
        }
        at = from;
        xyz[i] = plain_number_value(append_number_field(text, at, line));
    }
    return at;
}

bool append_point_colour(std::string_view text, size_t at, std::string& line) {
    std::string_view fields[3];
    for (std::string_view& field : fields)
        if ((field = next_field(text, at)).empty()) return false;
    for (std::string_view field : fields) {
        line += ' ';
        bool plain = is_plain_number(field);
        double value = plain ? plain_number_value(field) : 0;
        if (std::isnan(value)) value = field[0] == '-' ? -1 : 2; // beyond a double's range
        if (value >= 0 && value <= 1)
            line.append(field);
        else
            line += value > 1 ? '1' : '0';
    }
    return true;
}

void append_texture_pair(std::string_view text, std::string& line) {
    size_t at = 0;
    append_number_field(text, at, line);
    line += ' ';
    append_number_field(text, at, line);
}

namespace {
// Up to 18 digits from `at` (as read_part sums them) into `value`; how many.
int plain_digits(const char*& at, const char* end, int64_t& value) {
    const char* first = at;
    int64_t sum = 0;
    while (at != end && is_digit(*at) && at - first < 18) sum = sum * 10 + (*at++ - '0');
    value = sum;
    return static_cast<int>(at - first);
}

// The faces most models are made of, read in one pass: corners of plain digits ("v",
// "v/vt", "v//vn", "v/vt/vn") one blank apart, read as read_corner reads them. False
// for any other text, with `corners` to be read again.
bool read_plain_corners(std::string_view text, const record_counts& counts,
                        std::vector<face_corner>& corners, bool& valid) {
    const char* at = text.data();
    const char* end = at + text.size();
    valid = true;
    while (at != end) {
        face_corner& corner = corners.emplace_back();
        int64_t vertex = 0, texture = 0, normal = 0;
        int texture_digits = 0, normal_digits = 0;
        if (plain_digits(at, end, vertex) == 0) return false;
        if (at != end && *at == '/') {
            corner.slashes = 1;
            texture_digits = plain_digits(++at, end, texture);
            if (at != end && *at == '/') {
                corner.slashes = 2;
                normal_digits = plain_digits(++at, end, normal);
            }
        }
        // A digit cut off at 18, a sign, a third slash or anything else: not plain.
        if (at != end && (*at != ' ' || ++at == end)) return false;
        // What read_corner makes of the parts, in its order.
        corner.vertex = vertex;
        if (vertex < 1 || vertex > counts.points) {
            valid = false;
            continue;
        }
        if (normal_digits > 0) corner.normal = normal <= counts.normals ? normal : 0;
        if (texture_digits > 0) {
            corner.texture = texture;
            valid = valid && texture >= 1 && texture <= counts.texture_points;
        }
    }
    return true;
}
} // namespace

bool plain_corner_reading = true;

face_reading read_face_corners(std::string_view text, const record_counts& counts,
                               std::vector<face_corner>& corners) {
    corners.clear();
    bool valid = true;
    // Plain corners read in one pass: a face of Sterngarten's in 870 instructions
    // instead of 1,840 (callgrind on tests/bench/floor_bench.sh's model).
    if (plain_corner_reading && read_plain_corners(text, counts, corners, valid)) {
        if (corners.size() < 3) return face_reading::too_few;
        return valid ? face_reading::polygon : face_reading::bad_index;
    }
    corners.clear();
    size_t at = 0;
    for (std::string_view field; !(field = next_field(text, at)).empty();) {
        corners.emplace_back();
        valid = read_corner(field, counts, corners.back()) && valid;
    }
    if (corners.size() < 3) return face_reading::too_few;
    return valid ? face_reading::polygon : face_reading::bad_index;
}

void append_face_line(std::string& line, const face_corner& a, const face_corner& b,
                      const face_corner& c) {
    // Six numbers of at most 20 characters and their blanks: put together on the
    // stack, then appended at once.
    char text[6 * 24];
    char* out = text;
    for (const face_corner* corner : {&a, &b, &c}) {
        if (corner != &a) *out++ = ' ';
        out = put_integer(out, corner->vertex);
        *out++ = ' ';
        out = put_integer(out, corner->texture);
    }
    line.append(text, out);
}

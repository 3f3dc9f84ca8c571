// OBJ record fields and faces, as the scan writes them to its work files.
#include "converter/obj_records.h"

#include <charconv>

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

std::string join(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) {
        if (!line.empty()) line += ' ';
        line += part;
    }
    return line;
}

// A corner "v/vt/vn" with each negative index turned into the absolute one.
std::string resolve_corner(std::string_view corner, const record_counts& counts, bool& changed) {
    const int64_t totals[] = {counts.points, counts.texture_points, counts.normals};
    std::string resolved;
    size_t part = 0;
    for (size_t start = 0;; ++part) {
        size_t slash = corner.find('/', start);
        std::string_view index = corner.substr(start, slash - start);
        int64_t value = 0;
        auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), value);
        if (part < 3 && error == std::errc() && end == index.data() + index.size() && value < 0) {
            resolved += std::to_string(totals[part] + 1 + value);
            changed = true;
        } else {
            resolved += index;
        }
        if (slash == std::string_view::npos) break;
        resolved += '/';
        start = slash + 1;
    }
    return resolved;
}
} // namespace

std::vector<std::string_view> record_fields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_separator(text[at])) ++at;
        size_t start = at;
        while (at < text.size() && !is_separator(text[at])) ++at;
        if (at > start) fields.push_back(text.substr(start, at - start));
    }
    return fields;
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

std::string point_fields(std::string_view text) {
    std::vector<std::string_view> fields = record_fields(text);
    std::vector<std::string> kept;
    for (size_t i = 0; i < 3; ++i)
        kept.emplace_back(i < fields.size() && is_plain_number(fields[i]) ? fields[i] : "0");
    return join(kept);
}

std::string texture_pair_fields(std::string_view text) {
    std::vector<std::string_view> fields = record_fields(text);
    std::vector<std::string> kept;
    for (size_t i = 0; i < 2; ++i) kept.emplace_back(i < fields.size() ? fields[i] : "0");
    return join(kept);
}

std::vector<std::string> face_triangles(std::string_view text, const record_counts& counts) {
    bool changed = false;
    std::vector<std::string> corners;
    for (std::string_view corner : record_fields(text))
        corners.push_back(resolve_corner(corner, counts, changed));
    if (corners.size() <= 3) return {changed ? join(corners) : std::string(text)};
    std::vector<std::string> triangles;
    for (size_t k = 1; k + 1 < corners.size(); ++k)
        triangles.push_back(join({corners[0], corners[k], corners[k + 1]}));
    return triangles;
}

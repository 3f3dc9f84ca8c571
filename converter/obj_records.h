// The text of OBJ records as the scan rewrites them for its work files: the fields
// of a record, the three coordinates of a point, the pair of a texture point, and
// face corners with relative indices resolved and polygons cut into triangles.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fields of a record's text: runs of anything but blanks and tabs.
std::vector<std::string_view> record_fields(std::string_view text);

// An optional sign, digits with an optional point (at least one digit), an
// optional exponent: the numbers a point list may carry.
bool is_plain_number(std::string_view field);

// The first three fields, each as written, joined by single blanks; a field that
// is not a plain number, or is missing, becomes 0.
std::string point_fields(std::string_view text);

// The first two fields joined by a single blank; a missing one becomes 0.
std::string texture_pair_fields(std::string_view text);

// Records read so far, against which relative (negative) indices count back.
struct record_counts {
    int64_t points = 0;
    int64_t texture_points = 0;
    int64_t normals = 0;
};

// The face lines for a face record's corner text: one line per triangle, corners
// joined by single blanks, slashes kept. A triangle whose indices are all absolute
// comes back exactly as written; a polygon of n corners gives the n - 2 triangles
// (1, k, k + 1).
std::vector<std::string> face_triangles(std::string_view text, const record_counts& counts);

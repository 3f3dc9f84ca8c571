// The text of OBJ records as the scan rewrites them for its work files: the fields
// of a record, the three coordinates of a point, the pair of a texture point, and
// the corners of a face with relative indices resolved and every index checked.
// Nothing here allocates once the caller's buffers have grown to their working size.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The next field of a record's text from `at` (a run of anything but blanks and
// tabs); `at` moves past it. Empty once the text is used up.
std::string_view next_field(std::string_view text, size_t& at);

// An optional sign, digits with an optional point (at least one digit), an
// optional exponent: the numbers a point or texture point may carry.
bool is_plain_number(std::string_view field);

// The value of a plain number; NaN when it lies beyond the range of a double.
double plain_number_value(std::string_view field);

// Appends the first three fields, each as written, joined by single blanks; a field
// that is not a plain number, or is missing, becomes 0. Their values go to `xyz`.
void append_point_fields(std::string_view text, std::string& line, double xyz[3]);

// Appends the first two fields joined by a single blank; a field that is not a
// plain number, or is missing, becomes 0.
void append_texture_pair(std::string_view text, std::string& line);

// Records read so far, against which indices are checked and relative (negative)
// indices count back.
struct record_counts {
    int64_t points = 0;
    int64_t texture_points = 0;
};

// One corner of a face: absolute 1-based indices, and the slashes it was written with.
struct face_corner {
    int64_t vertex = 0;
    int64_t texture = 1; // the first texture point when the corner names none
    int32_t slashes = 0;
};

enum class face_reading {
    polygon,   // three corners or more, every index valid
    too_few,   // fewer than three corners: no triangle
    bad_index, // an index of 0, beyond the records read so far, or not a number
};

// The corners of a face record's text (what follows the key), into `corners`.
// Normal indices are not read: no list of normals is written.
face_reading read_face_corners(std::string_view text, const record_counts& counts,
                               std::vector<face_corner>& corners);

// Appends a triangle in the faces work file's form: "v vt v vt v vt".
void append_face_line(std::string& line, const face_corner& a, const face_corner& b,
                      const face_corner& c);

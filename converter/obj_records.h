// The text of OBJ records as the scan rewrites them for its work files: the fields
// of a record, the three coordinates of a point (or of a normal) and the colour a
// point may carry, the pair of a texture point, and the corners of a face with
// relative indices resolved and every index checked.
// Nothing here allocates once the caller's buffers have grown to their working size.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The next field of a record's text from `at` (a run of anything but blanks and
// tabs); `at` moves past it. Empty once the text is used up.
std::string_view next_field(std::string_view text, size_t& at);

// The text without the blanks and tabs around it, which separate a record's fields
// (the scan's lines, and the names of mtllib and usemtl statements).
std::string_view trim_blanks_and_tabs(std::string_view text);

// An optional sign, digits with an optional point (at least one digit), an
// optional exponent: the numbers a point or texture point may carry.
bool is_plain_number(std::string_view field);

// The value of a plain number; NaN when it lies beyond the range of a double.
double plain_number_value(std::string_view field);

// Appends the first three fields, each as written, joined by single blanks; a field
// that is not a plain number, or is missing, becomes 0. Their values go to `xyz`.
// Returns where the text goes on after the third field.
size_t append_point_fields(std::string_view text, std::string& line, double xyz[3]);

// The colour of a point record whose text goes on at `at` after its position: the
// next three fields, when there are three (a point of six numbers; a fourth number
// alone is a weight, no colour). Appends " r g b", each field as written when it is a
// plain number from 0 to 1, else the nearest of 0 and 1 (a field that is not a number
// counts as 0). False, with nothing appended, for a point without a colour.
bool append_point_colour(std::string_view text, size_t at, std::string& line);

// Appends the first two fields joined by a single blank; a field that is not a
// plain number, or is missing, becomes 0.
void append_texture_pair(std::string_view text, std::string& line);

// Records read so far, against which indices are checked and relative (negative)
// indices count back.
struct record_counts {
    int64_t points = 0;
    int64_t texture_points = 0;
    int64_t normals = 0;
};

// One corner of a face: absolute 1-based indices, and the slashes it was written with.
struct face_corner {
    int64_t vertex = 0;
    int64_t texture = 1; // the first texture point when the corner names none
    int32_t slashes = 0;
    int64_t normal = 0; // 0 when the corner names no normal, or one that is not there
};

enum class face_reading {
    polygon,   // three corners or more, every index valid
    too_few,   // fewer than three corners: no triangle
    bad_index, // an index of 0, beyond the records read so far, or not a number
};

// The corners of a face record's text (what follows the key), into `corners`. A
// normal index that is not a normal read so far leaves its corner without a normal
// and the face as it is: a face stands by its points and texture points alone.
face_reading read_face_corners(std::string_view text, const record_counts& counts,
                               std::vector<face_corner>& corners);

// Seam for tests: false reads every face the general way, corner by corner, which the
// tests hold the one-pass reading of plain corners against.
extern bool plain_corner_reading;

// Appends a triangle in the faces work file's form: "v vt v vt v vt".
void append_face_line(std::string& line, const face_corner& a, const face_corner& b,
                      const face_corner& c);

// The converter's variables: created once from the static pool when the main
// routine starts, alive until the process ends.
#pragma once
#include <cstdint>

struct rt_string;

struct converter_variables {
    rt_string* obj_name;     // as typed
    rt_string* texture_name; // as typed, then trimmed of blanks
    rt_string* vrml_name;    // as typed
    rt_string* quote_mark;   // the double quotation mark
    rt_string* url_line;     // url "texture name"
    rt_string* line_buffer;  // every line read from a file
    rt_string* work_line;    // the line being examined or written
    float slash_count; // slashes in the last triangle written; 6 (corners with normals): no flip
    float tex_u;
    float tex_v;
    int32_t face_v1, face_v2, face_v3;
    int32_t face_t1, face_t2, face_t3;
};

// The author's contact address, in the banner and in the VRML file's second line.
constexpr const char* author_address = "arvendel@quillform.example";

// The file numbers of the run.
constexpr int32_t vrml_file_number = 12;
constexpr int32_t obj_file_number = 13;
constexpr int32_t points_file_number = 14;
constexpr int32_t texture_points_file_number = 15;
constexpr int32_t faces_file_number = 16;

// The work files, in the work directory (work_file_name, statements.h).
constexpr const char* points_file = "TEMP_V.TMP";
constexpr const char* texture_points_file = "TEMP_VT.TMP";
constexpr const char* faces_file = "TEMP_F.TMP";

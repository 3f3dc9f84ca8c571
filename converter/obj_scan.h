// The scan of the OBJ file into the three work files: points, texture points and
// faces, each as text, in the order of the model; and what a scene of the model's
// own form needs beside them: the normals, the triangles' normal indices, where the
// lines of the point lists begin, and the material groups and parts the faces fall
// into.
#pragma once
#include "converter/line_index.h"
#include "converter/material_groups.h"
#include "converter/obj_records.h"
#include "converter/scratch_file.h"

#include <cstdint>

struct converter_variables;

// Reads file 13 to its end, writes files 14, 15 and 16, sets slash_count, and
// closes the four files.
void scan_obj_file(converter_variables& v);

struct scanned_model {
    record_counts counts;        // points, texture points and normals read
    int64_t coloured_points = 0; // points of six numbers: with a colour
    int64_t triangles = 0;       // triangles written to the faces file
    line_index points_lines, texture_points_lines, normal_lines, colour_lines;
    scratch_file normal_text;    // a line "x y z" (LF) for each normal, as written
    int64_t first_coloured = 0;  // the first point with a colour (0-based), once there is one
    scratch_file colour_text;    // from that point on, a line "r g b" (LF) for each point, or
                                 // an empty one for a point without a colour
    scratch_file normal_triples; // for each triangle with normals: three int32, from 1
    material_groups groups;
};

// What the last scan met.
scanned_model& last_scan();

// Frees what the last scan kept and closes its scratch files.
void release_scan();

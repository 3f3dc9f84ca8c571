// The scan of the OBJ file into the three work files: points, texture points and
// faces, each as text, in the order of the model; and the material groups that the
// faces fall into.
#pragma once
#include <cstdint>

struct converter_variables;

// Reads channel 13 to its end, writes channels 14, 15 and 16, sets slash_count, and
// closes the four channels.
void scan_obj_file(converter_variables& v);

struct material_groups;

// The material groups and face runs the last scan met.
const material_groups& scanned_material_groups();

// The texture points the last scan met.
int64_t scanned_texture_points();

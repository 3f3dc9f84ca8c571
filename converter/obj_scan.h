// The scan of the OBJ file into the three work files: points, texture points and
// faces, each as text, in the order of the model.
#pragma once

struct converter_variables;

// Reads channel 13 to its end, writes channels 14, 15 and 16, sets slash_count, and
// closes the four channels.
void scan_obj_file(converter_variables& v);

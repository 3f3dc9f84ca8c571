// The text of a texture point line, "0.5000 0.2500,": the two coordinates through the
// picture "#.#### #.####,", by formatted output or, for the common values, directly.
#pragma once
#include <cstdint>

struct rt_string;

// Appends the line's text to `output` through formatted output, with the "%" that
// marks a widened field removed (a VRML number cannot carry it). After an error the
// text made so far stays.
void texture_point_through_picture(float u, float v, rt_string* output);

// The same text written into `text` (room for 32 bytes) when both values are below
// 10^9 in magnitude; returns its length, or 0 for any other pair.
int32_t plain_texture_point(float u, float v, char* text);

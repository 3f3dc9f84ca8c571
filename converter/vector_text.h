// The text of a point or a normal in the scene, in both of its forms: its three
// numbers as the work file holds them (the model's own text) and the comma that
// separates it from the next; or, with --scale or --z-up, the point scaled and turned
// (a normal only turned) and written in the shortest text that reads back as the same
// single-precision values. Every point and normal of a scene passes through here, so
// that what the scene makes of them is decided in one place.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum class vector_kind { point, normal };

// Whether the run writes points (normals) other than as the model has them: points
// with --scale or --z-up, normals only with --z-up, since a scale moves no direction.
bool vectors_transformed(vector_kind kind);

// Appends the line of the scene for a point or normal whose work file line is `fields`
// ("x y z"): "x y z,", transformed when the run asks for it. False when it cannot be
// transformed (a coordinate beyond the range of a double, or a result beyond single
// precision's): the line then holds "0 0 0,", so that the list keeps its length and
// its indices their meaning. A line that is not three numbers (what a failed read left)
// is copied as it is.
bool append_vector_text(std::string_view fields, vector_kind kind, std::string& line);

// A point or normal that could not be transformed: "Overflow" (6) on the model, raised
// for the first of a run only (`shown` remembers it), as the statement at `line`. A
// broken model gives one dialog, not one for every point.
void refuse_vector(std::string_view model, bool& shown, uint32_t line);

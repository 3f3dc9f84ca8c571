// The points and normals of a scene made with --scale and --z-up, for the writer: a
// point scaled and turned and rounded once to single precision, a normal only turned,
// and the text of a point in the shortest form that reads back as the same values.
//
// Z up to Y up is the quarter turn about X that takes the model's up (+Z) to VRML's
// up (+Y): (x, y, z) becomes (x, z, -y). It is a turn, not a mirror, so the model
// keeps its handedness and its faces their winding (and their front side); and the
// model's front in a Z-up tool, which looks along -Y, comes to look along +Z, at
// VRML's default viewpoint. Swapping Y and Z alone would mirror the model.
#pragma once
#include "runtime/program/conversion_options.h"

#include <cstddef>
#include <string>

// A point as the scene writes it: `in` multiplied by the scale in double precision,
// turned when the model is Z-up, and rounded once to single precision. A zero comes
// out as 0, never -0: its sign says nothing of a place, and the turn would make one
// of every point with y = 0. False when a coordinate is not finite, or leaves single
// precision's range; `out` is then unspecified.
bool transform_point(const conversion_options& options, const double in[3], float out[3]);

// A normal: only turned, never scaled, since a scale above 0 moves no direction; a
// normal of length 1 keeps its length. False as for a point.
bool transform_normal(const conversion_options& options, const double in[3], float out[3]);

// Bytes that hold any text append_point_text writes: three numbers and two blanks.
constexpr size_t point_text_room = 3 * 16 + 2;

// "x y z", each in the shortest text that reads back as the same single value; at
// `out` (point_text_room bytes, no NUL), returning the length.
size_t point_text(const float xyz[3], char* out);
std::string point_string(const float xyz[3]);

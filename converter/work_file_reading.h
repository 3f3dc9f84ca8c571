// The VRML writer's reads of numbers from its work files, one function per read
// statement, through the numeric field reader.
#pragma once
#include <cstdint>

struct converter_variables;

// The statement at source line `line` that reads one face from the faces work file:
// six numbers, "v vt" three times, into face_v1, face_t1, face_v2, face_t2, face_v3
// and face_t3. The reads stop at the first that fails, which stores 0.
void read_face(converter_variables& v, uint32_t line);

// The statement at source line `line` that reads one texture point from the texture
// points work file into tex_u and tex_v; the reads stop at the first that fails.
void read_texture_pair(converter_variables& v, uint32_t line);

// The same reads without the statement's end, for a statement that goes on.
void read_face_values(converter_variables& v);
void read_texture_pair_values(converter_variables& v);

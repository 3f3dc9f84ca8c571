// The VRML writer's reads of numbers from its work files, one function per read
// statement. A line that the channel holds in memory is parsed there; any other is
// read through the numeric field reader. Either way the statement stores the same
// values, raises the same errors and leaves the file at the same place.
#pragma once
#include <cstdint>

struct converter_variables;

// Reads `count` numbers from the next line of `channel` where the channel holds that
// line in memory and its fields read there exactly as the numeric field reader reads
// them from the channel (plain fields, each but the last followed by one blank, the
// last by the line end, none raising an error): true then, with the line taken. False,
// with nothing read or taken, for any other line. The reads below try it first.
bool read_numbers_in_memory(int32_t channel, uint32_t type_word, long double* values,
                            int32_t count);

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

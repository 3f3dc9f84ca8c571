// The VRML writer: the scene in the template's form, filled from the three work files,
// or in the model's own form (own_scene_writer.h).
#pragma once

struct converter_variables;
struct material_scene;
struct scanned_model;

// Writes the VRML file as file 12 from the work files and closes it; prints the
// progress lines on the screen.
void write_vrml_file(converter_variables& v, scanned_model& model, const material_scene& plan);

// Seam for tests: false makes the template's texture index list read the faces file
// again instead of taking the indices the vertex list kept; the tests hold the two
// ways against each other.
extern bool kept_texture_indices_used;

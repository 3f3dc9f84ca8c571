// The VRML writer: the scene in the template's form, filled from the three work files,
// or in the model's own form (own_scene_writer.h).
#pragma once

struct converter_variables;
struct material_scene;
struct scanned_model;

// Writes the VRML file as file 12 from the work files and closes it; prints the
// progress lines on the screen.
void write_vrml_file(converter_variables& v, scanned_model& model, const material_scene& plan);

// The VRML writer: the fixed scene template filled from the three work files.
#pragma once

struct converter_variables;
struct material_groups;
struct material_scene;

// Writes the VRML file on channel 12 from the work files and closes it; prints the
// four progress lines on the screen. A scene of the model's materials has a Shape
// for each material group, which takes its faces run by run from the faces file.
void write_vrml_file(converter_variables& v, const material_groups& groups,
                     const material_scene& plan);

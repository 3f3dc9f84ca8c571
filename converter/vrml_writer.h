// The VRML writer: the fixed scene template filled from the three work files.
#pragma once

struct converter_variables;

// Writes the VRML file on channel 12 from the work files and closes it; prints the
// four progress lines on the screen.
void write_vrml_file(converter_variables& v);

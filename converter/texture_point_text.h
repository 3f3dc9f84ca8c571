// The text of a texture point line, "0.5000 0.2500,": the two coordinates through the
// picture "#.#### #.####,", with the "%" that marks a widened field removed (a VRML
// number cannot carry it).
#pragma once
#include <string>

// Sets `line` to the line's text. After an error (pending, or raised by a value that
// is not finite) it holds the text made before the error.
void texture_point_line(float u, float v, std::string& line);

// Test seam: false sends every pair through formatted output, so that the tests hold
// the two branches against each other.
extern bool texture_point_shortcut_on;

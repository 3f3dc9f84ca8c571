// The text of a point or a normal in a scene of the model's own form: its three
// numbers as the work file holds them (the model's own text), and the comma that
// separates it from the next. Every point and normal of such a scene passes through
// here, so that what the scene makes of them is decided in one place.
#pragma once
#include <string>
#include <string_view>

enum class vector_kind { point, normal };

// The first three fields of a work file's line of a point or a normal (any further
// fields are the point's colour).
std::string_view vector_fields(std::string_view line);

// The rest of the line after those three fields, without its leading blank: a point's
// colour, or empty.
std::string_view colour_fields(std::string_view line);

// Appends the line of the scene for a point or normal of those fields: "x y z,".
void append_vector_text(std::string_view fields, vector_kind kind, std::string& line);

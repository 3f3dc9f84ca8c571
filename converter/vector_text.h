// The text of a point or a normal in a scene of the model's own form: its three
// numbers as the work file holds them (the model's own text), and the comma that
// separates it from the next. Every point and normal of such a scene passes through
// here, so that what the scene makes of them is decided in one place.
#pragma once
#include <string>
#include <string_view>

enum class vector_kind { point, normal };

// Appends the line of the scene for a point or normal whose work file line is `fields`
// ("x y z"): "x y z,".
void append_vector_text(std::string_view fields, vector_kind kind, std::string& line);

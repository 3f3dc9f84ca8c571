// Points and normals as the scene of the model's own form writes them.
#include "converter/vector_text.h"

void append_vector_text(std::string_view fields, vector_kind, std::string& line) {
    line.append(fields);
    line += ',';
}

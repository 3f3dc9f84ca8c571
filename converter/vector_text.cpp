// Points and normals as the scene of the model's own form writes them.
#include "converter/vector_text.h"

namespace {
// Where the third field ends: the work files join fields with single blanks.
size_t third_field_end(std::string_view line) {
    size_t at = 0;
    for (int blanks = 0; at < line.size(); ++at)
        if (line[at] == ' ' && ++blanks == 3) break;
    return at;
}
} // namespace

std::string_view vector_fields(std::string_view line) {
    return line.substr(0, third_field_end(line));
}

std::string_view colour_fields(std::string_view line) {
    size_t end = third_field_end(line);
    return end < line.size() ? line.substr(end + 1) : std::string_view();
}

void append_vector_text(std::string_view fields, vector_kind, std::string& line) {
    line.append(fields);
    line += ',';
}

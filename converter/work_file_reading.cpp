// Numbers from the work files, a statement at a time, through the numeric field
// reader, which reads each field where the file's cache holds it.
#include "converter/work_file_reading.h"

#include "converter/converter_variables.h"
#include "converter/statements.h"
#include "runtime/files/read_number_field.h"
#include "runtime/strings/type_words.h"

namespace {
// The numbers of one read statement.
int32_t read_numbers(int32_t file_number, uint32_t type_word, long double* values, int32_t count) {
    return read_number_fields(file_number, type_word, values, count);
}
} // namespace

void read_face(converter_variables& v, uint32_t line) {
    read_face_values(v);
    end_statement(line);
}

void read_texture_pair(converter_variables& v, uint32_t line) {
    read_texture_pair_values(v);
    end_statement(line);
}

void read_face_values(converter_variables& v) {
    int32_t* targets[] = {&v.face_v1, &v.face_t1, &v.face_v2, &v.face_t2, &v.face_v3, &v.face_t3};
    long double values[6];
    int32_t read = read_numbers(faces_file_number, int32_type_word, values, 6);
    // The values are whole and fit: through a double, which holds them exactly, the
    // conversion needs no change of the x87 rounding mode.
    for (int32_t i = 0; i < read; ++i)
        *targets[i] = static_cast<int32_t>(static_cast<double>(values[i]));
}

void read_texture_pair_values(converter_variables& v) {
    long double uv[2];
    int32_t read = read_numbers(texture_points_file_number, single_type_word, uv, 2);
    if (read > 0) v.tex_u = static_cast<float>(uv[0]);
    if (read > 1) v.tex_v = static_cast<float>(uv[1]);
}

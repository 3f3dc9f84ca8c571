// Numbers from the work files, a line at a time. The scan writes every line of a work
// file in one form, plain numbers each followed by one blank and the last by the line
// end, and such a line read field by field from the channel gives exactly what the
// same fields scanned in memory give: the same scanner reads them, the blank before a
// field is the only byte the field's end takes, and the last field takes the line end
// as a line read does. So a line of that form is parsed where the file's cache holds
// it and taken whole; every other (an empty file, a field that overflows, fields out
// of step after an error, a line across the end of the cache) is left to the numeric
// field reader, which reads it byte by byte with all its rules.
#include "converter/work_file_reading.h"

#include "converter/converter_variables.h"
#include "converter/statements.h"
#include "runtime/files/read_number_field.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/number_field_scan.h"
#include "runtime/strings/type_words.h"

#include <string_view>

bool read_numbers_in_memory(int32_t channel, uint32_t type_word, long double* values,
                            int32_t count) {
    std::string_view ahead;
    if (!channel_bytes_ahead(channel, ahead)) return false;
    const auto* line = reinterpret_cast<const uint8_t*>(ahead.data());
    const uint8_t* end = line + ahead.size();
    const uint8_t* at = line;
    for (int32_t i = 0; i < count; ++i) {
        field_scan::number_scan number;
        if (field_scan::scan_field_in_memory(at, end, number) != field_scan::scan_result::ok ||
            !field_scan::value_of(number, type_word, values[i]))
            return false; // the reader raises the error, or reads 0 from an odd field
        bool last = i == count - 1;
        // The last field ends at the line end, which the line read takes as the field's
        // end would. Each other ends at a blank and the first byte of the next field,
        // which the field's end looks at and steps back over, so the next field begins
        // there. A byte 26 stops the scan of the field it stands in.
        if (last ? number.stopping != 13 && number.stopping != 10
                 : number.stopping != ' ' || at == end || *at == ' ' || *at == ',' || *at == 13 ||
                       *at == 10)
            return false;
    }
    auto length = static_cast<size_t>(at - 1 - line); // the line up to its line-end byte
    channel_take_line(channel, {ahead.data(), length});
    return true;
}

namespace {
// The numbers of one read statement: from the line in memory, or through the reader.
int32_t read_numbers(int32_t channel, uint32_t type_word, long double* values, int32_t count) {
    if (read_numbers_in_memory(channel, type_word, values, count)) return count;
    return read_number_fields(channel, type_word, values, count);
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
    int32_t read = read_numbers(faces_channel, int32_type_word, values, 6);
    // The values are whole and fit: through a double, which holds them exactly, the
    // conversion needs no change of the x87 rounding mode.
    for (int32_t i = 0; i < read; ++i)
        *targets[i] = static_cast<int32_t>(static_cast<double>(values[i]));
}

void read_texture_pair_values(converter_variables& v) {
    long double uv[2];
    int32_t read = read_numbers(texture_points_channel, single_type_word, uv, 2);
    if (read > 0) v.tex_u = static_cast<float>(uv[0]);
    if (read > 1) v.tex_v = static_cast<float>(uv[1]);
}

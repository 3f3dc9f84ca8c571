// Points and normals as the scene writes them: copied, or scaled and turned.
#include "converter/vector_text.h"

#include "converter/obj_records.h"
#include "converter/point_transform.h"
#include "converter/statements.h"
#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"
#include "runtime/program/conversion_options.h"

#include <cmath>

namespace {
// The value of a work file's field, a plain number (or "0"). A number too small for a
// double is 0 with its sign; false for one too large, which no point can be.
bool field_value(std::string_view field, double& value) {
    value = plain_number_value(field);
    if (!std::isnan(value)) return true;
    // Out of range: the power of ten of the first significant digit tells which way.
    size_t at = field[0] == '-' || field[0] == '+' ? 1 : 0;
    long long first = 0; // digits before the point, less the zeros after it
    bool point = false, significant = false;
    for (; at < field.size() && field[at] != 'e' && field[at] != 'E'; ++at) {
        if (field[at] == '.') {
            point = true;
        } else if (field[at] != '0' || significant) {
            significant = true;
            if (!point) ++first;
        } else if (point) {
            --first;
        }
    }
    long long exponent = 0;
    if (at < field.size()) {
        bool negative = at + 1 < field.size() && field[at + 1] == '-';
        for (size_t i = at + 1; i < field.size(); ++i)
            if (field[i] >= '0' && field[i] <= '9' && exponent < (1LL << 40))
                exponent = exponent * 10 + (field[i] - '0');
        if (negative) exponent = -exponent;
    }
    if (first + exponent > 0) return false;
    value = field[0] == '-' ? -0.0 : 0.0;
    return true;
}

// The three fields of a work file's line; false when it is not three numbers.
bool three_fields(std::string_view fields, std::string_view out[3]) {
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        out[i] = next_field(fields, at);
        if (out[i].empty()) return false;
    }
    return next_field(fields, at).empty();
}
} // namespace

bool vectors_transformed(vector_kind kind) {
    const conversion_options& options = requested_conversion();
    return kind == vector_kind::point ? points_transformed(options) : options.z_up;
}

bool append_vector_text(std::string_view fields, vector_kind kind, std::string& line) {
    std::string_view parts[3];
    if (!vectors_transformed(kind) || !three_fields(fields, parts)) {
        line.append(fields);
        line += ',';
        return true;
    }
    const conversion_options& options = requested_conversion();
    double in[3];
    float out[3];
    bool ready = field_value(parts[0], in[0]) && field_value(parts[1], in[1]) &&
                 field_value(parts[2], in[2]);
    if (ready)
        ready = kind == vector_kind::point ? transform_point(options, in, out)
                                           : transform_normal(options, in, out);
    if (!ready) {
        line += "0 0 0,";
        return false;
    }
    char text[point_text_room];
    line.append(text, point_text(out, text));
    line += ',';
    return true;
}

void refuse_vector(std::string_view model, bool& shown, uint32_t line) {
    if (!shown) {
        shown = true;
        rt_error_on_file(error_overflow, model);
    }
    end_statement(line);
}

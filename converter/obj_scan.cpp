// The OBJ scan. Each line is trimmed and tested for "v ", "vt" and "f " in turn; the
// record key is blanked and the rest goes to its work file. Points keep three plain
// numbers, texture points two fields, and faces become triangles with absolute
// indices whose slashes are blanks, so the writer can read them back as numbers.
#include "converter/obj_scan.h"

#include "converter/converter_variables.h"
#include "converter/obj_records.h"
#include "converter/statements.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/frame/rt_error.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"

#include <string>

namespace {
record_counts counts;

bool starts_with(rt_string* line, const char* key) {
    return condition(string_equal(substring(line, 1, 2, true), literal(key)));
}

// Blanks the two characters of the key and trims the line again.
void strip_key(rt_string* line, uint32_t blank_line) {
    overwrite_range(line, 1, 2, literal("  "), true);
    end_statement(blank_line);
    string_assign(line, trim_left(trim_right(line)));
    end_statement(blank_line + 1);
}

void assign_text(rt_string* line, const std::string& text) {
    string_assign(line, temporary_copy(text));
}

// One face line: every "/" becomes a blank and is counted, then the line is written.
void write_face_line(converter_variables& v) {
    v.line_length = static_cast<float>(v.work_line->length);
    end_statement(95);
    v.slash_count = 0;
    end_statement(96);
    const int32_t last = static_cast<int32_t>(v.line_length);
    for (v.scan_index = 1; v.scan_index <= last; v.scan_index += 1) {
        int32_t at = static_cast<int32_t>(v.scan_index);
        if (condition(string_equal(substring(v.work_line, at, 1, true), literal("/")))) {
            overwrite_range(v.work_line, at, 1, literal(" "), true);
            end_statement(99);
            v.slash_count += 1;
            end_statement(100);
        }
        end_statement(97);
    }
    channel_print(faces_channel, v.work_line, false, false, true);
    end_statement(103);
}

void scan_point(converter_variables& v) {
    strip_key(v.work_line, 83);
    assign_text(v.work_line, point_fields(view_of(v.work_line)));
    channel_print(points_channel, v.work_line, false, false, true);
    ++counts.points;
    end_statement(85);
}

void scan_texture_point(converter_variables& v) {
    strip_key(v.work_line, 88);
    assign_text(v.work_line, texture_pair_fields(view_of(v.work_line)));
    channel_print(texture_points_channel, v.work_line, false, false, true);
    ++counts.texture_points;
    end_statement(90);
}

// A polygon becomes a fan of triangles, one line each; relative indices become
// absolute ones, counted from the records read so far.
void scan_face(converter_variables& v) {
    strip_key(v.work_line, 93);
    std::string corners(view_of(v.work_line));
    for (const std::string& triangle : face_triangles(corners, counts)) {
        assign_text(v.work_line, triangle);
        end_statement(94);
        write_face_line(v);
    }
}

void scan_line(converter_variables& v) {
    read_trimmed_line(v, obj_channel, 77);
    // The three tests run in turn on the line as the earlier ones left it.
    if (starts_with(v.work_line, "v ")) scan_point(v);
    if (starts_with(v.work_line, "vt")) scan_texture_point(v);
    if (starts_with(v.work_line, "vn")) ++counts.normals;
    end_statement(91);
    if (starts_with(v.work_line, "f ")) scan_face(v);
}
} // namespace

void scan_obj_file(converter_variables& v) {
    counts = record_counts{};
    do {
        scan_line(v);
    } while (!loop_ends(channel_at_eof(obj_channel), 106));
    close_file(obj_channel, true);
    end_statement(107);
    close_file(points_channel, true);
    end_statement(108);
    close_file(texture_points_channel, true);
    end_statement(109);
    close_file(faces_channel, true);
    end_statement(110);
}

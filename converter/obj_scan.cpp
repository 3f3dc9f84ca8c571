// The OBJ scan. Each line is trimmed and tested for the keys "v", "vt", "vn" and "f"; the
// rest of a record goes to its work file in one form: points as three plain numbers,
// texture points as two, faces as triangles of "v vt" pairs with absolute indices, so
// the writer can read every face back as six numbers. What the template's form does
// not show goes to scratch files: the normals and the points' colours as text, and the
// normal indices of the triangles whose corners all carry one. The line is examined as a view of a
// buffer that is kept from line to line, so a line costs no allocation.
#include "converter/obj_scan.h"

#include "converter/converter_variables.h"
#include "converter/material_groups.h"
#include "converter/obj_records.h"
#include "converter/point_store.h"
#include "converter/polygon_triangles.h"
#include "converter/statements.h"
#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/rt_string.h"

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace {
// What the scan keeps from line to line; the buffers keep their size.
struct scan_state {
    scanned_model model;
    point_store points; // x, y, z of every point read: polygons are cut by them
    std::string line;   // the trimmed line, copied out of line_buffer
    std::string record; // the record as it goes to its work file
    std::string colour; // a point's colour: " r g b"
    std::vector<face_corner> corners;
    std::vector<double> polygon; // positions of the face's corners
    std::vector<uint32_t> triangles;
    polygon_scratch scratch;
    bool bad_face_shown = false;
};
scan_state state;

void release_model() {
    scanned_model& m = state.model;
    scratch_reset(m.normal_text);
    scratch_reset(m.colour_text);
    scratch_reset(m.normal_triples);
    groups_close(m.groups);
    m = scanned_model{};
}

void reset_state() {
    release_model();
    point_store_reset(state.points);
    state.bad_face_shown = false;
}

// The next line of a list's work file begins where the channel stands now.
void note_line(line_index& lines, int32_t file_number) {
    if (line_index_wants(lines)) line_index_add(lines, channel_position(file_number));
    line_index_count(lines);
}

// A one-letter key stands alone: "v 1 2 3" and "v\t1\t2\t3" are points, "vn ..." is not.
bool has_key(std::string_view line, char key) {
    return line.size() >= 2 && line[0] == key && (line[1] == ' ' || line[1] == '\t');
}

// A keyword of several letters that stands alone, with what follows it.
bool has_word(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word &&
           (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

// The record's text is only read by the print: a descriptor over it costs the pool
// nothing.
void write_record(int32_t file_number, uint32_t line) {
    rt_string text =
        string_view_descriptor(state.record.data(), static_cast<int32_t>(state.record.size()));
    channel_print(file_number, &text, false, false, true);
    end_statement(line);
}

// A line of a scratch file of text, its offset noted.
void add_text_line(scratch_file& file, line_index& lines, std::string_view text) {
    if (line_index_wants(lines)) line_index_add(lines, file.size);
    line_index_count(lines);
    scratch_append(file, text.data(), static_cast<int64_t>(text.size()));
    scratch_append(file, "\n", 1);
}

void scan_point(std::string_view text) {
    scanned_model& m = state.model;
    double xyz[3];
    state.record.clear();
    size_t rest = append_point_fields(text, state.record, xyz);
    state.colour.clear();
    if (append_point_colour(text, rest, state.colour)) {
        if (m.coloured_points++ == 0) m.first_coloured = m.counts.points;
    }
    if (m.coloured_points > 0)
        add_text_line(m.colour_text, m.colour_lines,
                      std::string_view(state.colour).substr(!state.colour.empty()));
    point_store_append(state.points, xyz);
    ++m.counts.points;
    note_line(m.points_lines, points_file_number);
    write_record(points_file_number, 85);
}

void scan_texture_point(std::string_view text) {
    state.record.clear();
    append_texture_pair(text, state.record);
    ++state.model.counts.texture_points;
    note_line(state.model.texture_points_lines, texture_points_file_number);
    write_record(texture_points_file_number, 90);
}

// A normal: its three numbers as written, a line of the normals' scratch file.
void scan_normal(std::string_view text) {
    scanned_model& m = state.model;
    double xyz[3];
    state.record.clear();
    append_point_fields(text, state.record, xyz);
    add_text_line(m.normal_text, m.normal_lines, state.record);
    ++m.counts.normals;
}

// Whether every corner names a normal the scene can index (VRML's indices are 32-bit).
bool corners_have_normals() {
    for (const face_corner& corner : state.corners)
        if (corner.normal < 1 || corner.normal > INT32_MAX) return false;
    return true;
}

// The positions of the corners into state.polygon; false when one was lost.
bool look_up_corners() {
    size_t n = state.corners.size();
    state.polygon.resize(3 * n);
    for (size_t i = 0; i < n; ++i)
        if (!point_store_get(state.points, state.corners[i].vertex, &state.polygon[3 * i]))
            return false;
    return true;
}

// The corners' triangles: a triangle as it is (its points are never looked up), a
// polygon cut in its plane, or the fan when its points are lost.
void cut_into_triangles() {
    state.triangles.clear();
    uint32_t n = static_cast<uint32_t>(state.corners.size());
    if (n > 3 && look_up_corners()) {
        polygon_triangles(state.polygon, state.triangles, state.scratch);
        return;
    }
    append_fan(n, state.triangles);
}

// Only the first bad face is shown: a broken model gives one dialog, not thousands.
// The error is the model's.
void drop_bad_face(const converter_variables& v) {
    if (state.bad_face_shown) return;
    state.bad_face_shown = true;
    rt_error_on_file(error_subscript_out_of_range, view_of(v.obj_name));
    end_statement(92);
}

// One face line of any polygon; slash_count follows the last triangle written.
void scan_face(converter_variables& v, std::string_view text) {
    text = text.substr(0, text.find('#')); // a comment after the corners
    scanned_model& m = state.model;
    face_reading reading = read_face_corners(text, m.counts, state.corners);
    if (reading == face_reading::bad_index) drop_bad_face(v);
    if (reading != face_reading::polygon) return;
    cut_into_triangles();
    bool normals = corners_have_normals();
    for (size_t t = 0; t < state.triangles.size(); t += 3) {
        const face_corner& a = state.corners[state.triangles[t]];
        const face_corner& b = state.corners[state.triangles[t + 1]];
        const face_corner& c = state.corners[state.triangles[t + 2]];
        v.slash_count = static_cast<float>(a.slashes + b.slashes + c.slashes);
        // Where a run of one part's triangles begins, the writer will seek to.
        if (groups_run_starts(m.groups, normals))
            groups_start_run(m.groups, normals, channel_position(faces_file_number));
        groups_count_triangle(m.groups, normals);
        if (normals) {
            int32_t triple[3] = {static_cast<int32_t>(a.normal), static_cast<int32_t>(b.normal),
                                 static_cast<int32_t>(c.normal)};
            scratch_append(m.normal_triples, triple, sizeof triple);
        }
        ++m.triangles;
        state.record.clear();
        append_face_line(state.record, a, b, c);
        write_record(faces_file_number, 103);
    }
}

void scan_line(converter_variables& v) {
    channel_read_line(obj_file_number, v.line_buffer);
    end_statement(77);
    // Blanks and tabs around the record go, as they do between its fields.
    state.line.assign(trim_blanks_and_tabs(view_of(v.line_buffer)));
    std::string_view line = state.line;
    if (has_key(line, 'v'))
        scan_point(line.substr(2));
    else if (line.substr(0, 2) == "vt")
        scan_texture_point(line.substr(2));
    else if (has_key(line, 'f'))
        scan_face(v, line.substr(2));
    else if (has_word(line, "vn"))
        scan_normal(line.substr(2));
    else if (has_word(line, "usemtl"))
        groups_use_material(state.model.groups, line.substr(6));
    else if (has_word(line, "mtllib"))
        groups_note_libraries(state.model.groups, line.substr(6));
}
} // namespace

scanned_model& last_scan() {
    return state.model;
}

void release_scan() {
    release_model();
}

void scan_obj_file(converter_variables& v) {
    reset_state();
    do {
        scan_line(v);
    } while (!loop_ends(channel_at_eof(obj_file_number), 106));
    close_file(obj_file_number, true);
    end_statement(107);
    close_file(points_file_number, true);
    end_statement(108);
    close_file(texture_points_file_number, true);
    end_statement(109);
    close_file(faces_file_number, true);
    end_statement(110);
    point_store_close(state.points);
}

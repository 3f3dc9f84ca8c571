// The writer of the model's own form. Every write to the scene (file 12) is a numbered
// statement, and so is every read of a work file; a read of the scan's scratch
// files that fails raises its error in its statement. A statement that fails ends the
// list it belongs to: the dialog is shown once, not for every line left.
//
// A Shape of a scene of several is written in passes over its faces, run by run: one
// that notes the items its faces use (index_set), then one per list. Its points and
// texture points are read out of the middle of their work files: a seek to the
// nearest line the scan kept the offset of, then the lines up to the wanted one
// (list_reading.h); or, where the Shapes' faces lie scattered, from the lines sorted
// by Shape a group of Shapes at a time, as the Shapes reach them (point_buckets.h).
#include "converter/own_scene_writer.h"

#include "converter/converter_variables.h"
#include "converter/face_buckets.h"
#include "converter/index_set.h"
#include "converter/kept_indices.h"
#include "converter/list_reading.h"
#include "converter/material_scene.h"
#include "converter/obj_scan.h"
#include "converter/point_buckets.h"
#include "converter/scene_template.h"
#include "converter/statements.h"
#include "converter/vector_text.h"
#include "converter/work_file_reading.h"
#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/rt_string.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
// Statements of the own form that the template's scene does not have.
constexpr uint32_t seek_faces_line = 230;     // a seek to a run of the Shape's faces
constexpr uint32_t material_field_line = 233; // a field of a library's Material
constexpr uint32_t url_field_line = 234;      // a library texture's url
constexpr uint32_t repeat_field_line = 235;   // its repeatS / repeatT
constexpr uint32_t transform_line = 236;      // its TextureTransform
constexpr uint32_t mark_read_line = 238;      // a face read to find its Shape's items
constexpr uint32_t mark_line = 239;           // its items noted (its normal indices read)
constexpr uint32_t seek_points_line = 240;    // a seek in the points file
constexpr uint32_t pass_point_line = 241;     // a line of the points file passed over
constexpr uint32_t seek_texture_line = 242;   // a seek in the texture points file
constexpr uint32_t pass_texture_line = 243;   // a line of that file passed over
constexpr uint32_t colour_line = 244;         // a colour written
constexpr uint32_t colour_read_line = 267;    // a colour read (scratch)
constexpr uint32_t colours_progress_line = 245;
constexpr uint32_t colour_node_lines[] = {246, 247, 248}; // color, Color {, color [
constexpr uint32_t colour_list_end_line = 249;            // ]
constexpr uint32_t colour_node_end_line = 250;            // }
constexpr uint32_t colour_per_vertex_line = 251;
constexpr uint32_t normals_progress_line = 252;
constexpr uint32_t normal_node_lines[] = {253, 254, 255}; // normal, Normal {, vector [
constexpr uint32_t normal_read_line = 256;                // a normal read
constexpr uint32_t normal_write_line = 257;               // a normal written
constexpr uint32_t normal_list_end_line = 258;            // ]
constexpr uint32_t normal_node_end_line = 259;            // }
constexpr uint32_t normal_index_progress_line = 260;
constexpr uint32_t normal_index_begin_line = 261;          // normalIndex [
constexpr uint32_t normal_indices_read_line = 262;         // a triangle's normal indices read
constexpr uint32_t normal_index_lines[] = {263, 264, 265}; // each renumbered
constexpr uint32_t normal_index_write_line = 266;
constexpr uint32_t normal_index_end_line = 268; // ]
constexpr uint32_t face_again_line = 269;       // a block of the Shape's triangles read back
constexpr uint32_t point_refused_line = 270;    // a point that cannot be scaled or turned
constexpr uint32_t normal_refused_line = 271;   // a normal that cannot be turned

// Used items handed out by a walk at a time.
constexpr size_t walk_batch = 4096;

// The progress lines, each shown as its list is first written.
enum progress {
    points_progress,
    colours_progress,
    texture_progress,
    normals_progress,
    vertex_index_progress,
    texture_index_progress,
    normal_index_progress
};

struct writer {
    converter_variables& v;
    scanned_model& model;
    const material_scene& plan;
    bool whole = false; // one Shape: the model's lists whole, its indices as they are
    index_set points = {}, texture_points = {}, normals = {};
    line_reader point_lines = {points_file_number, seek_points_line, pass_point_line};
    line_reader texture_lines = {texture_points_file_number, seek_texture_line, pass_texture_line};
    text_reader normal_lines = {}, colour_lines = {};
    std::vector<int64_t> batch = {};
    std::string text = {};   // the line being made
    scratch_file faces = {}; // the Shape's triangles as its first pass read them
    kept_indices kept = {};  // a one-Shape scene's texture indices (kept_indices.h)
    face_buckets buckets = {};
    point_buckets sorted_points = {}, sorted_texture_points = {};
    point_bucket_reader point_bucket = {}, texture_bucket = {};
    bool shown[7] = {};
    bool vector_refused = false; // a point or normal could not be transformed (shown once)
};

// The indices of one triangle of a Shape: points, texture points, normals (0: none).
struct shape_triangle {
    int32_t v[3], t[3], n[3];
};
constexpr int64_t triangle_bytes = sizeof(shape_triangle);

void show_progress(writer& w, progress which) {
    static const char* const texts[] = {" insert geometry points", " insert point colours",
                                        " insert texture points",  " insert normals",
                                        " insert geometry index ", " insert texture index ",
                                        " insert normal index "};
    static const uint32_t lines[] = {
        141, colours_progress_line,     157, normals_progress_line, 180,
        196, normal_index_progress_line};
    if (w.shown[which]) return;
    w.shown[which] = true;
    announce(texts[which], lines[which]);
}

// ---- Walking a Shape's items

// Calls `each(k)` for every item of a Shape's list in the model's order: each of the
// model's `count` items for a Shape that holds the lists whole, else each item of
// `set`. Stops when `each` returns false.
template <typename F>
void for_each_item(writer& w, index_set& set, int64_t count, F each) {
    if (w.whole) {
        for (int64_t k = 0; k < count; ++k)
            if (!each(k)) return;
        return;
    }
    index_set_walk walk;
    while (index_set_next(set, walk, w.batch, walk_batch))
        for (int64_t k : w.batch)
            if (!each(k)) return;
}

// Seeks the faces file to a run's first triangle. False when the seek failed.
bool seek_run(const face_run& run) {
    seek_channel(faces_file_number, run.offset);
    return !statement_failed(seek_faces_line);
}

// An item of the model (an index of the work files, from 1) noted in a Shape's set;
// an index left from a failed read that names no item is passed over.
void note_item(index_set& set, int64_t index) {
    if (index >= 1 && index <= set.items) index_set_add(set, index - 1);
}

// The items the part's faces use, in the Shape's sets; and the part's triangles, kept
// in the writer's scratch file for the Shape's index lists.
void mark_items(writer& w, size_t part) {
    const face_part& p = w.model.groups.parts[part];
    const record_counts& counts = w.model.counts;
    index_set_begin(w.points, counts.points);
    if (w.plan.texture_points) index_set_begin(w.texture_points, counts.texture_points);
    if (p.normals) index_set_begin(w.normals, counts.normals);
    scratch_rewind(w.faces);
    converter_variables& v = w.v;
    bucket_reader bucket;
    bucket.part = part;
    face_run run;
    auto mark_run = [&](bool sorted) {
        if (!seek_run(run)) return false;
        triple_reader triples{run.normal_start, {}, 0};
        for (uint32_t t = 0; t < run.triangles; ++t) {
            if (sorted) {
                const int32_t* values = bucket_take(bucket).values;
                int32_t* targets[] = {&v.face_v1, &v.face_t1, &v.face_v2,
                                      &v.face_t2, &v.face_v3, &v.face_t3};
                for (int i = 0; i < 6; ++i) *targets[i] = values[i];
            } else {
                read_face_values(v);
            }
            if (statement_failed(mark_read_line)) return false;
            shape_triangle triangle{
                {v.face_v1, v.face_v2, v.face_v3}, {v.face_t1, v.face_t2, v.face_t3}, {0, 0, 0}};
            for (int32_t i : triangle.v) note_item(w.points, i);
            if (w.plan.texture_points)
                for (int32_t i : triangle.t) note_item(w.texture_points, i);
            if (p.normals &&
                read_triple(w.model.normal_triples, triples, run.triangles - t - 1, triangle.n))
                for (int32_t i : triangle.n) note_item(w.normals, i);
            scratch_append(w.faces, &triangle, triangle_bytes);
            if (statement_failed(mark_line)) return false;
        }
        return true;
    };
    // The part's runs, as for_each_run walks them. A sorted run, and its triangles
    // where they were kept, come from the part's bucket, in the statements that would
    // have read them: in the grid whose 1,000 materials change at every face, each
    // Shape read its 2,000 runs and triangles a small piece at a time out of 48 MB
    // files, 2.27 million reads for the scene, 1.28 million once sorted; it converts in
    // 5.9 s instead of 8.1 s (tests/bench/floor_bench.sh's model, /usr/bin/time).
    for (uint32_t index = p.first_run; index != no_run; index = run.next) {
        bool sorted = false;
        if (!bucket_run(w.buckets, bucket, index, run, sorted) &&
            !groups_run(w.model.groups, index, run))
            break;
        if (!mark_run(sorted)) break;
    }
    index_set_finish(w.points);
    if (w.plan.texture_points) index_set_finish(w.texture_points);
    if (p.normals) index_set_finish(w.normals);
}

// ---- The Shape's look

void write_library_appearance(const shape_look& look, bool textured) {
    write_line("appearance", 118);
    write_line("Appearance {", 119);
    write_line("material", 120);
    write_line("Material {", 121);
    for (const std::string& field : look.material_fields) write_line(field, material_field_line);
    write_line("}", 125);
    if (!textured) return write_line("}", 130);
    write_line("texture", 126);
    write_line("ImageTexture {", 127);
    write_line("url \"" + look.url + "\"", url_field_line);
    if (look.clamp) {
        write_line("repeatS FALSE", repeat_field_line);
        write_line("repeatT FALSE", repeat_field_line);
    }
    write_line("}", 129);
    if (!look.transform_fields.empty()) {
        write_line("textureTransform", transform_line);
        write_line("TextureTransform {", transform_line);
        for (const std::string& field : look.transform_fields) write_line(field, transform_line);
        write_line("}", transform_line);
    }
    write_line("}", 130);
}

void write_appearance(writer& w, const shape_look& look, bool textured) {
    if (look.from_library) return write_library_appearance(look, textured);
    write_template(w.v, 7, 14); // the white material
    if (textured) write_template(w.v, 15, 18);
    write_template(w.v, 19, 19);
}

// The colour of point k as the scan kept it ("r g b"), empty for a point without one;
// false when the colours' file could not be read (the error raised).
bool read_colour(writer& w, int64_t k, std::string_view& colour) {
    colour = {};
    if (k < w.model.first_coloured) return true;
    return read_text_line(w.model.colour_text, w.model.colour_lines, w.colour_lines,
                          k - w.model.first_coloured, colour);
}

// Whether one of the Shape's points carries a colour: their colours read, not written.
bool probe_colours(writer& w) {
    bool coloured = false;
    for_each_item(w, w.points, w.model.counts.points, [&](int64_t k) {
        std::string_view colour;
        bool read = read_colour(w, k, colour);
        if (statement_failed(colour_read_line) || !read) return false;
        coloured = !colour.empty();
        return !coloured;
    });
    return coloured;
}

// ---- The lists

// The line made in w.text, printed as the statement at `line`; false when it failed.
bool print_text_line(writer& w, uint32_t line) {
    rt_string text = string_view_descriptor(w.text.data(), static_cast<int32_t>(w.text.size()));
    channel_print(vrml_file_number, &text, false, false, true);
    return !statement_failed(line);
}

void write_points(writer& w) {
    write_template(w.v, 23, 24);
    show_progress(w, points_progress);
    for_each_item(w, w.points, w.model.counts.points, [&](int64_t k) {
        if (!read_point_line(w.v, w.point_lines, k)) return false;
        w.text.clear();
        if (!append_vector_text(view_of(w.v.work_line), vector_kind::point, w.text))
            refuse_vector(view_of(w.v.obj_name), w.vector_refused, point_refused_line);
        if (statement_failed(146)) return false;
        return print_text_line(w, 147);
    });
    write_template(w.v, 26, 27);
}

// The colours of the Shape's points, in the order of its points: a point without one
// shows what its material would.
void write_colours(writer& w, const shape_look& look) {
    write_line("color", colour_node_lines[0]);
    write_line("Color {", colour_node_lines[1]);
    write_line("color [", colour_node_lines[2]);
    show_progress(w, colours_progress);
    for_each_item(w, w.points, w.model.counts.points, [&](int64_t k) {
        std::string_view colour;
        bool read = read_colour(w, k, colour);
        if (statement_failed(colour_read_line) || !read) return false;
        w.text.assign(colour.empty() ? std::string_view(look.point_colour) : colour);
        w.text += ',';
        return print_text_line(w, colour_line);
    });
    write_line("]", colour_list_end_line);
    write_line("}", colour_node_end_line);
    write_line("colorPerVertex TRUE", colour_per_vertex_line);
}

void write_texture_points(writer& w) {
    write_template(w.v, 28, 30);
    show_progress(w, texture_progress);
    converter_variables& v = w.v;
    for_each_item(w, w.texture_points, w.model.counts.texture_points, [&](int64_t k) {
        if (!read_texture_point(v, w.texture_lines, k)) return false;
        if (statement_failed(167)) return reader_lost(w.texture_lines);
        if (v.slash_count != 6) v.tex_v = static_cast<float>(1 - v.tex_v);
        if (statement_failed(168)) return false;
        write_texture_point(v);
        return !statement_failed(169);
    });
    write_template(w.v, 32, 33);
}

void write_normals(writer& w) {
    write_line("normal", normal_node_lines[0]);
    write_line("Normal {", normal_node_lines[1]);
    write_line("vector [", normal_node_lines[2]);
    show_progress(w, normals_progress);
    for_each_item(w, w.normals, w.model.counts.normals, [&](int64_t k) {
        std::string_view line;
        bool read =
            read_text_line(w.model.normal_text, w.model.normal_lines, w.normal_lines, k, line);
        if (statement_failed(normal_read_line) || !read) return false;
        w.text.clear();
        if (!append_vector_text(line, vector_kind::normal, w.text))
            refuse_vector(view_of(w.v.obj_name), w.vector_refused, normal_refused_line);
        return print_text_line(w, normal_write_line);
    });
    write_line("]", normal_list_end_line);
    write_line("}", normal_node_end_line);
}

// ---- The index lists

// An index of the model (from 1) as the Shape's list numbers it: lowered by one when
// the Shape holds the list whole, else its rank among the Shape's items. An index
// left from a failed read that names no item is lowered as the template lowers it.
void renumber(writer& w, index_set& set, int32_t& index) {
    int64_t lowered = static_cast<int64_t>(index) - 1;
    if (!w.whole && lowered >= 0 && lowered < set.items) lowered = index_set_rank(set, lowered);
    if (lowered < INT32_MIN)
        rt_error(error_overflow);
    else
        index = static_cast<int32_t>(lowered);
}

enum class index_kind { vertex, texture, normal };

// The statements of an index list: a face read, its three indices renumbered, its
// line written; the template's for coordIndex and texCoordIndex.
struct list_statements {
    uint32_t read, renumbered[3], write;
};
constexpr list_statements vertex_statements{183, {187, 188, 189}, 190};
constexpr list_statements texture_statements{200, {204, 205, 206}, 207};
constexpr list_statements normal_statements{
    normal_indices_read_line,
    {normal_index_lines[0], normal_index_lines[1], normal_index_lines[2]},
    normal_index_write_line};

// An index list of the part's faces: in a scene of several Shapes from the triangles
// the Shape's first pass kept, else from the faces file (and the normal indices' file).
void write_index_list(writer& w, size_t part, index_kind kind) {
    const list_statements& s = kind == index_kind::vertex    ? vertex_statements
                               : kind == index_kind::texture ? texture_statements
                                                             : normal_statements;
    index_set& set = kind == index_kind::vertex    ? w.points
                     : kind == index_kind::texture ? w.texture_points
                                                   : w.normals;
    auto put = [&](int32_t indices[3]) {
        for (int i = 0; i < 3; ++i) {
            renumber(w, set, indices[i]);
            if (statement_failed(s.renumbered[i])) return false;
        }
        print_index_line(indices[0], indices[1], indices[2]);
        return !statement_failed(s.write);
    };
    auto pick = [kind](shape_triangle& t) {
        return kind == index_kind::vertex ? t.v : kind == index_kind::texture ? t.t : t.n;
    };
    converter_variables& v = w.v;
    if (!w.whole) {
        std::vector<shape_triangle> block;
        int64_t count = w.faces.size / triangle_bytes, step = scratch_block / triangle_bytes;
        for (int64_t first = 0; first < count; first += step) {
            block.resize(static_cast<size_t>(std::min(step, count - first)));
            bool read = scratch_read(w.faces, first * triangle_bytes, block.data(),
                                     static_cast<int64_t>(block.size()) * triangle_bytes);
            if (statement_failed(face_again_line) || !read) break;
            bool ended = false;
            for (shape_triangle& t : block)
                if ((ended = !put(pick(t)))) break;
            if (ended) break;
        }
    } else {
        kept_indices& kept = w.kept;
        // The texture list takes each triangle's indices from what the vertex list kept
        // (kept_indices.h): the faces file is read once, not twice. The 2M-triangle grid
        // of conversion_bench --own-form (colours and normals) converts in 1.32 s instead
        // of 1.43 (medians of 5 runs, pinned to one processor): 1.24 times the template
        // form instead of 1.34.
        bool from_kept = kind == index_kind::texture && kept_usable(kept);
        bool keep = kind == index_kind::vertex && kept.wanted;
        int64_t triangle_number = 0;
        std::vector<int32_t> block;
        for_each_run(w.model.groups, part, [&](const face_run& run) {
            triple_reader triples{run.normal_start, {}, 0};
            if (kind != index_kind::normal && !seek_run(run)) return false;
            for (uint32_t t = 0; t < run.triangles; ++t, ++triangle_number) {
                shape_triangle triangle{};
                bool read = true;
                const int32_t* kept_texture =
                    from_kept ? kept_texture_indices_of(kept, block, triangle_number) : nullptr;
                from_kept = kept_texture != nullptr;
                if (kind == index_kind::normal) {
                    read = read_triple(w.model.normal_triples, triples, run.triangles - t - 1,
                                       triangle.n);
                } else if (from_kept) {
                    std::copy(kept_texture, kept_texture + 3, triangle.t);
                } else {
                    keep = keep_before_read(kept, keep);
                    read_face_values(v);
                    triangle = {{v.face_v1, v.face_v2, v.face_v3},
                                {v.face_t1, v.face_t2, v.face_t3},
                                {0, 0, 0}};
                    keep = keep_after_read(kept, keep, triangle.t);
                }
                if (statement_failed(s.read) || !read || !put(pick(triangle))) return false;
            }
            return true;
        });
        if (keep && kept.faces == w.model.groups.parts[part].triangles) keep_whole(kept);
    }
}

// ---- A Shape

void write_shape(writer& w, size_t part) {
    const face_part& p = w.model.groups.parts[part];
    const shape_look& look = w.plan.looks[static_cast<size_t>(p.group)];
    if (!w.whole) mark_items(w, part);
    point_bucket_start(w.point_bucket, w.sorted_points, part);
    point_bucket_start(w.texture_bucket, w.sorted_texture_points, part);
    // A Shape of the lists whole has a colour when the model has; another when one of
    // its points has.
    bool coloured = w.plan.colours && (w.whole || probe_colours(w));
    write_line("Shape {", 117);
    write_appearance(w, look, shows_texture(w.plan, look, coloured));
    write_template(w.v, 20, 22);
    write_points(w);
    if (coloured) write_colours(w, look);
    if (w.plan.texture_points) write_texture_points(w);
    if (p.normals) write_normals(w);
    write_template(w.v, 34, 36);
    show_progress(w, vertex_index_progress);
    write_index_list(w, part, index_kind::vertex);
    write_template(w.v, 37, 37);
    if (w.plan.texture_points) {
        write_template(w.v, 38, 38);
        show_progress(w, texture_index_progress);
        write_index_list(w, part, index_kind::texture);
        write_template(w.v, 39, 39);
    }
    if (p.normals) {
        write_line("normalIndex [", normal_index_begin_line);
        show_progress(w, normal_index_progress);
        write_index_list(w, part, index_kind::normal);
        write_line("]", normal_index_end_line);
    }
    write_template(w.v, 40, 41);
}
} // namespace

bool own_kept_texture_indices_used = true;

void write_own_scene(converter_variables& v, scanned_model& model, const material_scene& plan) {
    writer w{v, model, plan};
    w.whole = model.groups.parts.size() == 1;
    w.kept.wanted = w.whole && plan.texture_points && own_kept_texture_indices_used;
    w.point_lines.lines = &model.points_lines;
    w.texture_lines.lines = &model.texture_points_lines;
    write_template(v, 1, 5);
    open_for_input(points_file, points_file_number, 137);
    open_for_input(texture_points_file, texture_points_file_number, 138);
    open_for_input(faces_file, faces_file_number, 139);
    if (!w.whole) {
        sort_faces(w.buckets, model.groups, work_file_name(faces_file));
        sort_points(w.sorted_points, model.groups, w.buckets, work_file_name(points_file),
                    model.counts.points, point_list::points);
        w.point_lines.sorted = &w.point_bucket;
        if (plan.texture_points) {
            sort_points(w.sorted_texture_points, model.groups, w.buckets,
                        work_file_name(texture_points_file), model.counts.texture_points,
                        point_list::texture_points);
            w.texture_lines.sorted = &w.texture_bucket;
        }
    }
    for (size_t part = 0; part < model.groups.parts.size(); ++part) write_shape(w, part);
    close_numbered_file(points_file_number, 149);
    close_numbered_file(texture_points_file_number, 172);
    close_numbered_file(faces_file_number, 209);
    write_template(v, 42, 43);
    close_numbered_file(vrml_file_number, 216);
    index_set_close(w.points);
    index_set_close(w.texture_points);
    index_set_close(w.normals);
    scratch_reset(w.faces);
    scratch_reset(w.kept.file);
    face_buckets_close(w.buckets);
    point_buckets_close(w.sorted_points);
    point_buckets_close(w.sorted_texture_points);
}

// The VRML writer's template form: template lines, then the point list copied from the
// points work file, the texture points re-read as numbers and printed through a
// picture, and the two index lists re-read from the faces work file, each index
// lowered by one. A scene in the model's own form is written by own_scene_writer.cpp.
#include "converter/vrml_writer.h"

#include "converter/converter_variables.h"
#include "converter/index_lists_ahead.h"
#include "converter/kept_indices.h"
#include "converter/material_scene.h"
#include "converter/own_scene_writer.h"
#include "converter/scene_template.h"
#include "converter/scratch_file.h"
#include "converter/statements.h"
#include "converter/vector_text.h"
#include "converter/work_file_reading.h"
#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"

#include <string>
#include <vector>

namespace {
// A point that cannot be scaled or turned (statement 270 of the own form too).
constexpr uint32_t point_refused_line = 270;

void write_points(converter_variables& v) {
    do {
        read_trimmed_line(v, points_file_number, 143);
        string_append(v.work_line, ",", 1);
        end_statement(146);
        channel_print(vrml_file_number, v.work_line, false, false, true);
        end_statement(147);
    } while (!loop_ends(channel_at_eof(points_file_number), 148));
}

// With --scale or --z-up each point is made anew (vector_text.h); the loop without
// them stays the copy above.
void write_transformed_points(converter_variables& v) {
    std::string line;
    bool refused = false;
    do {
        read_trimmed_line(v, points_file_number, 143);
        line.clear();
        if (!append_vector_text(view_of(v.work_line), vector_kind::point, line))
            refuse_vector(view_of(v.obj_name), refused, point_refused_line);
        end_statement(146);
        rt_string text = string_view_descriptor(line.data(), static_cast<int32_t>(line.size()));
        channel_print(vrml_file_number, &text, false, false, true);
        end_statement(147);
    } while (!loop_ends(channel_at_eof(points_file_number), 148));
}

void write_texture_points(converter_variables& v) {
    do {
        read_texture_pair(v, 167);
        if (v.slash_count != 6) v.tex_v = static_cast<float>(1 - v.tex_v);
        end_statement(168);
        write_texture_point(v);
        end_statement(169);
    } while (!loop_ends(channel_at_eof(texture_points_file_number), 170));
}

// OBJ indices count from 1, VRML indices from 0. Lowered in 64 bits: an index that
// would leave the 32-bit range is an overflow, not a wrapped value.
void lower_index(int32_t& index, uint32_t line) {
    int64_t lowered = static_cast<int64_t>(index) - 1;
    if (lowered < INT32_MIN)
        rt_error(error_overflow);
    else
        index = static_cast<int32_t>(lowered);
    end_statement(line);
}

// The numbered statements of one face in an index list: the face read, its three
// indices lowered, the line written, and the test that ends the list; and the
// screen's line as the list begins, with its statement.
struct index_list {
    int32_t converter_variables::*indices[3];
    uint32_t read_line, lower_lines[3], write_line, loop_line;
    const char* progress;
    uint32_t progress_line;
};
constexpr index_list vertex_list = {
    {&converter_variables::face_v1, &converter_variables::face_v2, &converter_variables::face_v3},
    183,
    {187, 188, 189},
    190,
    191,
    " insert geometry index ",
    180};
constexpr index_list texture_list = {
    {&converter_variables::face_t1, &converter_variables::face_t2, &converter_variables::face_t3},
    200,
    {204, 205, 206},
    207,
    208,
    " insert texture index ",
    196};

void write_index_list(converter_variables& v, const index_list& list, kept_indices& kept) {
    bool texture = &list == &texture_list;
    // The texture list takes each face's indices from what the vertex list kept, in the
    // statements that would have read them, which give the same values: the faces file
    // is read once, not twice. Decided here, by the vertex list's every read having
    // gone without an error and the file being open again; a block that cannot be had
    // sends the list back to the file from that block's first face on. Sterngarten
    // converts in 806M instructions instead of 841M (callgrind), 48.2 ms instead of
    // 52.1, and the 1M quads of tests/bench/floor_bench.sh in 1.04 s instead of 1.13
    // (medians of 7 and 5 runs taking turns, pinned to one processor).
    if (texture && kept_usable(kept)) {
        std::vector<int32_t> block;
        for (int64_t face = 0; face < kept.faces; ++face) {
            const int32_t* indices = kept_texture_indices_of(kept, block, face);
            if (!indices) break;
            v.face_t1 = indices[0], v.face_t2 = indices[1], v.face_t3 = indices[2];
            end_statement(list.read_line);
            for (int i = 0; i < 3; ++i) lower_index(v.*list.indices[i], list.lower_lines[i]);
            write_index_line(v.face_t1, v.face_t2, v.face_t3, list.write_line);
            // The channel stands where the reads would have left it at the end.
            if (face + 1 == kept.faces) seek_channel(faces_file_number, kept.end);
            if (loop_ends(channel_at_eof(faces_file_number), list.loop_line)) return;
        }
    }
    bool keep = !texture && kept.wanted;
    int32_t at_end = 0;
    do {
        keep = keep_before_read(kept, keep);
        read_face_values(v);
        int32_t indices[3] = {v.face_t1, v.face_t2, v.face_t3};
        keep = keep_after_read(kept, keep, indices);
        end_statement(list.read_line);
        for (int i = 0; i < 3; ++i) lower_index(v.*list.indices[i], list.lower_lines[i]);
        write_index_line(v.*list.indices[0], v.*list.indices[1], v.*list.indices[2],
                         list.write_line);
        at_end = channel_at_eof(faces_file_number);
        if (keep && at_end != 0) keep_whole(kept);
    } while (!loop_ends(at_end, list.loop_line));
}

// The list as rendered ahead, when it was: its bytes appended to the scene and the
// statements that the list's reads and prints would have run, the faces file left
// where its reads would have left it. False, with nothing done, when the list was not
// rendered or its bytes could not all be appended: it is then written as always.
bool append_rendered_list(index_lists_ahead& ahead, const index_list& list) {
    bool texture = &list == &texture_list;
    const rendered_list* rendered =
        rendered_index_list(ahead, texture, faces_file_number, list.read_line);
    if (!rendered ||
        channel_append_lines(vrml_file_number, rendered->file, rendered->bytes) != host_ok)
        return false;
    end_statement(list.write_line);
    seek_channel(faces_file_number, ahead.work->faces_size);
    loop_ends(channel_at_eof(faces_file_number), list.loop_line);
    return true;
}

// The template's scene. Without texture points (a batch run of a model that has
// none, or a scene without textures) the texture point list and the texture index
// list are left out, and the empty texture points file is not read; a scene without
// textures has no ImageTexture either.
void write_template_scene(converter_variables& v, bool textures, bool texture_points) {
    if (textures) {
        write_template(v, 1, 22);
    } else {
        write_template(v, 1, 14);
        write_template(v, 19, 22);
    }
    write_template(v, 23, 24);
    open_for_input(points_file, points_file_number, 137);
    open_for_input(texture_points_file, texture_points_file_number, 138);
    open_for_input(faces_file, faces_file_number, 139);
    index_lists_ahead ahead;
    start_index_lists(ahead, faces_file, faces_file_number, texture_points);
    announce(" insert geometry points", 141);
    if (vectors_transformed(vector_kind::point))
        write_transformed_points(v);
    else
        write_points(v);
    close_numbered_file(points_file_number, 149);
    write_template(v, 25, 27);
    if (texture_points) {
        write_template(v, 28, 30);
        announce(" insert texture points", 157);
        write_texture_points(v);
    }
    close_numbered_file(texture_points_file_number, 172);
    if (texture_points) write_template(v, 31, 33);
    write_template(v, 34, 36);
    announce(vertex_list.progress, vertex_list.progress_line);
    kept_indices kept;
    kept.wanted = texture_points && kept_texture_indices_used;
    if (!append_rendered_list(ahead, vertex_list)) write_index_list(v, vertex_list, kept);
    close_numbered_file(faces_file_number, 192);
    write_template(v, 37, 37);
    if (texture_points) {
        write_template(v, 38, 38);
        announce(texture_list.progress, texture_list.progress_line);
        open_for_input(faces_file, faces_file_number, 197);
        if (!append_rendered_list(ahead, texture_list)) write_index_list(v, texture_list, kept);
        close_numbered_file(faces_file_number, 209);
        write_template(v, 39, 39);
    }
    write_template(v, 40, 43);
    close_numbered_file(vrml_file_number, 216);
    scratch_reset(kept.file);
}
} // namespace

bool kept_texture_indices_used = true;

void write_vrml_file(converter_variables& v, scanned_model& model, const material_scene& plan) {
    if (plan.active) return write_own_scene(v, model, plan);
    write_template_scene(v, plan.textures, plan.texture_points);
}

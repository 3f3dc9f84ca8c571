// The VRML writer: template lines, then the point list copied from the points work
// file, the texture points re-read as numbers and printed through a picture, and
// the two index lists re-read from the faces work file, each index lowered by one.
#include "converter/vrml_writer.h"

#include "converter/converter_variables.h"
#include "converter/material_groups.h"
#include "converter/material_scene.h"
#include "converter/statements.h"
#include "converter/texture_point_text.h"
#include "converter/work_file_reading.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/frame/rt_error.h"
#include "runtime/strings/number_text.h"
#include "runtime/strings/picture_format.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"

#include <string>
#include <vector>

namespace {
struct template_line {
    uint32_t source_line;
    const char* text; // null: the url line
};

// The scene, in the order written; the lists go in after lines 24, 30, 36 and 38.
const template_line scene[] = {
    {112, "#VRML V2.0 utf8"},
    {113, nullptr /* converter line */},
    {114, " "},
    {115, "Group {"},
    {116, "children ["},
    {117, "Shape {"},
    {118, "appearance"},
    {119, "Appearance {"},
    {120, "material"},
    {121, "Material {"},
    {122, ""},
    {123, "diffuseColor 1 1 1"},
    {124, "specularColor 0.8 0.8 0.8"},
    {125, "}"},
    {126, "texture"},
    {127, "ImageTexture {"},
    {128, nullptr /* url line */},
    {129, "}"},
    {130, "}"},
    {131, "geometry"},
    {132, "IndexedFaceSet {"},
    {133, "coord"},
    {134, "Coordinate {"},
    {135, "point ["},
    {150, "0.0 0.0 0.0"},
    {151, "]"},
    {152, "}"},
    {153, "texCoord"},
    {154, "TextureCoordinate {"},
    {155, "point ["},
    {173, "0.0 0.0"},
    {174, "]"},
    {175, "}"},
    {176, "solid FALSE"},
    {177, "creaseAngle 0.5"},
    {178, "coordIndex ["},
    {193, "]"},
    {194, "texCoordIndex ["},
    {211, "]"},
    {212, "}"},
    {213, "}"},
    {214, "]"},
    {215, "}"},
};
static_assert(sizeof scene / sizeof scene[0] == 43);

// Template lines `first` to `last`, numbered from 1 as in the file.
void write_template(const converter_variables& v, int first, int last) {
    for (int i = first; i <= last; ++i) {
        const template_line& line = scene[i - 1];
        if (line.source_line == 113)
            write_vrml_line("# converter QUILLFORM by Arvendel " + std::string(author_address));
        else if (line.source_line == 128)
            channel_print(vrml_channel, v.url_line, false, false, true);
        else
            write_vrml_line(line.text);
        end_statement(line.source_line);
    }
}

void open_for_input(const char* name, int32_t channel, uint32_t line) {
    open_file(work_file_name(name), mode_input, access_read_only, 0, channel, 0, false);
    end_statement(line);
}

void write_points(converter_variables& v) {
    do {
        read_trimmed_line(v, points_channel, 143);
        string_append(v.work_line, ",", 1);
        end_statement(146);
        channel_print(vrml_channel, v.work_line, false, false, true);
        end_statement(147);
    } while (!loop_ends(channel_at_eof(points_channel), 148));
}

// Coordinates of any usual size have their line made directly; a huge or infinite
// one, or a pending error, goes through the picture.
void write_texture_point(converter_variables& v) {
    char text[32];
    int32_t length = pending_error == 0 ? plain_texture_point(v.tex_u, v.tex_v, text) : 0;
    if (length > 0) {
        rt_string line = string_view_descriptor(text, length);
        channel_print(vrml_channel, &line, false, false, true);
        return;
    }
    rt_string* output = string_new(0, false);
    texture_point_through_picture(v.tex_u, v.tex_v, output);
    channel_print(vrml_channel, output, false, false, pending_error == 0);
    string_release(output);
}

void write_texture_points(converter_variables& v) {
    do {
        read_texture_pair(v, 167);
        if (v.slash_count != 6) v.tex_v = static_cast<float>(1 - v.tex_v);
        end_statement(168);
        write_texture_point(v);
        end_statement(169);
    } while (!loop_ends(channel_at_eof(texture_points_channel), 170));
}

// OBJ indices count from 1, VRML indices from 0. Lowered in 64 bits: an index that
// would leave the 32-bit range is an overflow, not a wrapped value.
void lower_index(int32_t& index, uint32_t line) {
    int64_t lowered = static_cast<int64_t>(index) - 1;
    if (lowered < INT32_MIN)
        rt_error(6);
    else
        index = static_cast<int32_t>(lowered);
    end_statement(line);
}

// One statement of six print items: each index as number text with the blank behind
// a printed number, the separators, and the line's end. The texts live on the stack:
// printing only reads them.
void write_index_line(int32_t a, int32_t b, int32_t c, uint32_t line) {
    char text[3][12];
    auto index = [&](int i, int32_t value) {
        return std::string_view(text[i], static_cast<size_t>(int32_text(value, text[i])));
    };
    const print_piece items[] = {{index(0, a), true}, {", "},
                                 {index(1, b), true}, {", "},
                                 {index(2, c), true}, {", -1,", false, false, true}};
    channel_print_items(vrml_channel, items, 6);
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

void announce(const index_list& list) {
    print_line(list.progress);
    end_statement(list.progress_line);
}

void write_face_indices(converter_variables& v, const index_list& list) {
    read_face(v, list.read_line);
    for (int i = 0; i < 3; ++i) lower_index(v.*list.indices[i], list.lower_lines[i]);
    write_index_line(v.*list.indices[0], v.*list.indices[1], v.*list.indices[2], list.write_line);
}

void write_index_list(converter_variables& v, const index_list& list) {
    do {
        write_face_indices(v, list);
    } while (!loop_ends(channel_at_eof(faces_channel), list.loop_line));
}

void close_channel(int32_t channel, uint32_t line) {
    close_file(channel, true);
    end_statement(line);
}

void write_line(std::string_view text, uint32_t line) {
    write_vrml_line(text);
    end_statement(line);
}

// A scene of several Shapes writes the point lists once, in the first, and names them
// there; the other Shapes use them by name.
constexpr const char* points_name = "model_points";
constexpr const char* texture_points_name = "model_texture_points";

// The point lists from the points' "Coordinate {" to the end of the texture points'
// node (template lines 23 to 33), with the opens of the work files and the progress
// lines: named for other Shapes when `named`, without the texture points' node when
// the scene has no texture points.
void write_point_lists(converter_variables& v, bool named, bool texture_points) {
    write_line(named ? std::string("DEF ") + points_name + " Coordinate {" : "Coordinate {", 134);
    write_template(v, 24, 24);
    open_for_input(points_file, points_channel, 137);
    open_for_input(texture_points_file, texture_points_channel, 138);
    open_for_input(faces_file, faces_channel, 139);
    print_line(" insert geometry points");
    end_statement(141);
    write_points(v);
    close_channel(points_channel, 149);
    write_template(v, 25, 27);
    if (texture_points) {
        write_template(v, 28, 28);
        write_line(named ? std::string("DEF ") + texture_points_name + " TextureCoordinate {"
                         : "TextureCoordinate {",
                   154);
        write_template(v, 30, 30);
        print_line(" insert texture points");
        end_statement(157);
        write_texture_points(v);
    }
    close_channel(texture_points_channel, 172);
    if (texture_points) write_template(v, 31, 33);
}

// ---- A scene of the model's materials ----

// The lines a material scene has beyond the template, and the statements of the
// seeks that take a group's faces run by run.
constexpr uint32_t seek_line = 230;
constexpr uint32_t use_points_line = 231;
constexpr uint32_t use_texture_points_line = 232;
constexpr uint32_t material_field_line = 233;
constexpr uint32_t url_field_line = 234;
constexpr uint32_t repeat_field_line = 235;
constexpr uint32_t transform_line = 236;

void write_library_appearance(const shape_look& look) {
    write_line("appearance", 118);
    write_line("Appearance {", 119);
    write_line("material", 120);
    write_line("Material {", 121);
    for (const std::string& field : look.material_fields) write_line(field, material_field_line);
    write_line("}", 125);
    if (look.textured) {
        write_line("texture", 126);
        write_line("ImageTexture {", 127);
        write_line("url \"" + look.url + "\"", url_field_line);
        if (look.clamp) {
            write_line("repeatS FALSE", repeat_field_line);
            write_line("repeatT FALSE", repeat_field_line);
        }
        write_line("}", 129);
    }
    if (!look.transform_fields.empty()) {
        write_line("textureTransform", transform_line);
        write_line("TextureTransform {", transform_line);
        for (const std::string& field : look.transform_fields) write_line(field, transform_line);
        write_line("}", transform_line);
    }
    write_line("}", 130);
}

// One index list of a group: its faces read run by run; a failed statement ends the
// list, as it ends a list of the one-Shape scene.
void write_group_indices(converter_variables& v, const material_groups& groups, size_t group,
                         const index_list& list) {
    bool ended = false;
    for_each_run(groups, group, [&](const face_run& run) {
        if (ended) return;
        seek_channel(faces_channel, run.offset);
        end_statement(seek_line);
        for (uint32_t i = 0; i < run.triangles; ++i) {
            write_face_indices(v, list);
            if ((ended = loop_ends(0, list.loop_line))) return;
        }
    });
}

void write_shape(converter_variables& v, const material_scene& plan, const material_groups& groups,
                 size_t group) {
    write_line("Shape {", 117);
    const shape_look& look = plan.looks[group];
    if (look.from_library)
        write_library_appearance(look);
    else
        write_template(v, 7, 19);
    write_template(v, 20, 22);
    if (group == 0) {
        write_point_lists(v, true, plan.texture_points);
    } else {
        write_line(std::string("USE ") + points_name, use_points_line);
        if (plan.texture_points) {
            write_line("texCoord", 153);
            write_line(std::string("USE ") + texture_points_name, use_texture_points_line);
        }
    }
    write_template(v, 34, 36);
    if (group == 0) announce(vertex_list);
    write_group_indices(v, groups, group, vertex_list);
    write_template(v, 37, 37);
    if (plan.texture_points) {
        write_template(v, 38, 38);
        if (group == 0) announce(texture_list);
        write_group_indices(v, groups, group, texture_list);
        write_template(v, 39, 39);
    }
    write_template(v, 40, 41);
}

void write_material_scene(converter_variables& v, const material_groups& groups,
                          const material_scene& plan) {
    write_template(v, 1, 5);
    for (size_t group = 0; group < groups.names.size(); ++group)
        write_shape(v, plan, groups, group);
    close_channel(faces_channel, 209);
    write_template(v, 42, 43);
    close_channel(vrml_channel, 216);
}
} // namespace

void write_vrml_file(converter_variables& v, const material_groups& groups,
                     const material_scene& plan) {
    if (plan.active) return write_material_scene(v, groups, plan);
    write_template(v, 1, 22);
    write_point_lists(v, false, true);
    write_template(v, 34, 36);
    announce(vertex_list);
    write_index_list(v, vertex_list);
    close_channel(faces_channel, 192);
    write_template(v, 37, 38);
    announce(texture_list);
    open_for_input(faces_file, faces_channel, 197);
    write_index_list(v, texture_list);
    close_channel(faces_channel, 209);
    write_template(v, 39, 43);
    close_channel(vrml_channel, 216);
}

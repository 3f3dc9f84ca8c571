// The scene's template lines and the line forms both of the scene's forms write.
#include "converter/scene_template.h"

#include "converter/converter_variables.h"
#include "converter/statements.h"
#include "converter/texture_point_text.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/number_text.h"
#include "runtime/strings/rt_string.h"

#include <string>

namespace {
struct template_line {
    uint32_t source_line;
    const char* text; // null: the converter line or the url line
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
} // namespace

void write_template(const converter_variables& v, int first, int last) {
    for (int i = first; i <= last; ++i) {
        const template_line& line = scene[i - 1];
        if (line.source_line == 113)
            write_vrml_line("# converter QUILLFORM by Arvendel " + std::string(author_address));
        else if (line.source_line == 128)
            channel_print(vrml_file_number, v.url_line, false, false, true);
        else
            write_vrml_line(line.text);
        end_statement(line.source_line);
    }
}

void write_line(std::string_view text, uint32_t line) {
    write_vrml_line(text);
    end_statement(line);
}

void open_for_input(const char* name, int32_t file_number, uint32_t line) {
    open_file(work_file_name(name), mode_input, access_read_only, 0, file_number, 0, false);
    end_statement(line);
}

void close_numbered_file(int32_t file_number, uint32_t line) {
    close_file(file_number, true);
    end_statement(line);
}

// The line's text keeps its room from one texture point to the next; after an error
// the text made so far is printed without its line end.
void write_texture_point(converter_variables& v) {
    static std::string line;
    texture_point_line(v.tex_u, v.tex_v, line);
    rt_string text = string_view_descriptor(line.data(), static_cast<int32_t>(line.size()));
    channel_print(vrml_file_number, &text, false, false, pending_error == 0);
}

// The texts live on the stack: printing only reads them.
void write_index_line(int32_t a, int32_t b, int32_t c, uint32_t line) {
    print_index_line(a, b, c);
    end_statement(line);
}

void print_index_line(int32_t a, int32_t b, int32_t c) {
    index_line_texts text;
    auto items = index_line_items(a, b, c, text);
    channel_print_items(vrml_file_number, items.data(), index_line_pieces);
}

void announce(std::string_view text, uint32_t line) {
    print_line(text);
    end_statement(line);
}

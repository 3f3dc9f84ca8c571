// The pieces of the scene that both of its forms write: the template's lines (each
// with its statement's line number), single lines of the scene, texture point lines,
// index lines, the work files' opens and closes, and the screen's progress lines.
#pragma once
#include "runtime/files/text_io.h"
#include "runtime/strings/number_text.h"

#include <array>
#include <cstdint>
#include <string_view>

struct converter_variables;

// Template lines `first` to `last`, numbered from 1 as in the template's scene.
void write_template(const converter_variables& v, int first, int last);

// One line of the scene and its line end, as the statement at source line `line`.
void write_line(std::string_view text, uint32_t line);

void open_for_input(const char* name, int32_t file_number, uint32_t line);
void close_numbered_file(int32_t file_number, uint32_t line);

// The texture point line of tex_u and tex_v (statement 169 follows).
void write_texture_point(converter_variables& v);

// One statement of six print items: " a ,  b ,  c , -1," with the blank that printing
// a number adds after each; print_index_line prints them without ending the statement.
void write_index_line(int32_t a, int32_t b, int32_t c, uint32_t line);
void print_index_line(int32_t a, int32_t b, int32_t c);

// Those six items, as print_index_line prints them and as the index lists rendered
// ahead (index_lists_ahead.h) put them together in memory: the one form of the line.
// The numbers' texts go in `text`, which must outlive the items. Inline, and made in
// one aggregate, so that no item is stored twice: through a call that filled a record
// the 2M-triangle grid converted 3.5% slower on one processor (pinned).
constexpr int32_t index_line_pieces = 6;
using index_line_texts = char[3][12];
inline std::array<print_piece, index_line_pieces> index_line_items(int32_t a, int32_t b, int32_t c,
                                                                   index_line_texts& text) {
    auto index = [&](int i, int32_t value) {
        return std::string_view(text[i], static_cast<size_t>(int32_text(value, text[i])));
    };
    return {{{index(0, a), true},
             {", "},
             {index(1, b), true},
             {", "},
             {index(2, c), true},
             {", -1,", false, false, true}}};
}

// A screen line that tells what the writer begins, as its own statement.
void announce(std::string_view text, uint32_t line);

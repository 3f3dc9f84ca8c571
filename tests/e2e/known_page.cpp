// The known page and its expected picture.
#include "tests/e2e/known_page.h"

#include "runtime/charset/glyph_data.h"

#include <cstring>

namespace {
// The sixteen text colours of a VGA, red, green, blue.
constexpr uint8_t vga_colours[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// Asks both callables again for every pixel, so they must give the same answer each time for one
// column and row.
template <class character_at, class attribute_at>
void write_picture(std::FILE* out, character_at character, attribute_at attribute_of) {
    std::fprintf(out, "P6\n640 400\n255\n");
    for (int32_t y = 0; y < 400; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            int32_t column = x / 8, row = y / 16;
            uint8_t bits = vga_8x16_glyph_rows[character(column, row) * 16 + y % 16];
            uint8_t attribute = attribute_of(column, row);
            bool ink = bits & (0x80 >> (x % 8));
            std::fwrite(vga_colours[ink ? attribute & 15 : attribute >> 4], 1, 3, out);
        }
    }
}
} // namespace

uint8_t known_character(int32_t column, int32_t row) {
    // 2000 cells share 256 codes, so the codes start again at row 3, column 16.
    return static_cast<uint8_t>((row * 80 + column) & 255);
}

uint8_t known_attribute(int32_t column, int32_t row) {
    int32_t foreground = (column + row) % 16;
    // Stays within 0 to 7, which keeps the attribute's top bit clear. Column 79, row 24 gives (9 +
    // 24) % 8 = 1.
    int32_t background = (column / 8 + row) % 8;
    return static_cast<uint8_t>(background * 16 + foreground);
}

void write_expected_page(std::FILE* out) {
    write_picture(out, known_character, known_attribute);
}

void write_text_picture(std::FILE* out, const char* const rows[25]) {
    // The cast to uint8_t keeps characters above 127 from becoming negative glyph indices.
    auto character = [rows](int32_t column, int32_t row) -> uint8_t {
        size_t length = std::strlen(rows[row]);
        return static_cast<size_t>(column) < length ? static_cast<uint8_t>(rows[row][column]) : ' ';
    };
    write_picture(out, character, [](int32_t, int32_t) -> uint8_t { return 7; });
}

// The drawing forms of the built-in glyph tables: the 8x8 and 8x16 sets as stored,
// the 8x14 set cut from the 8x16 one, and the three at double width.
#include "runtime/screen/glyph_forms.h"

#include "runtime/charset/glyph_data.h"

namespace {
constexpr int32_t glyph_count = 256;

uint8_t pixels_8x8[glyph_count * 8 * 8];
uint8_t pixels_8x14[glyph_count * 8 * 14];
uint8_t pixels_8x16[glyph_count * 8 * 16];
uint8_t pixels_16x8[glyph_count * 16 * 8];
uint8_t pixels_16x14[glyph_count * 16 * 14];
uint8_t pixels_16x16[glyph_count * 16 * 16];

const glyph_form form_8x8{8, 8, pixels_8x8};
const glyph_form form_8x14{8, 14, pixels_8x14};
const glyph_form form_8x16{8, 16, pixels_8x16};
const glyph_form form_16x8{16, 8, pixels_16x8};
const glyph_form form_16x14{16, 14, pixels_16x14};
const glyph_form form_16x16{16, 16, pixels_16x16};

// Expands `form.height` bit rows of each glyph, starting at row `first_row` of a
// stored table with `stored_rows` rows a glyph. At double width every glyph column
// is used twice.
void expand(const uint8_t* stored, int32_t stored_rows, int32_t first_row, const glyph_form& form,
            uint8_t* out) {
    int32_t repeat = form.width / 8;
    for (int32_t glyph = 0; glyph < glyph_count; ++glyph) {
        for (int32_t row = 0; row < form.height; ++row) {
            uint8_t bits = stored[glyph * stored_rows + first_row + row];
            for (int32_t x = 0; x < form.width; ++x)
                *out++ = (bits & (0x80 >> (x / repeat))) ? 255 : 0;
        }
    }
}
} // namespace

void glyph_forms_init() {
    expand(pc_8x8_glyph_rows, 8, 0, form_8x8, pixels_8x8);
    expand(pc_8x8_glyph_rows, 8, 0, form_16x8, pixels_16x8);
    expand(vga_8x16_glyph_rows, 16, 0, form_8x16, pixels_8x16);
    expand(vga_8x16_glyph_rows, 16, 0, form_16x16, pixels_16x16);
    // The 14-row set is the 16-row one without its top and bottom rows, which are
    // blank in nearly every glyph of the VGA set.
    expand(vga_8x16_glyph_rows, 16, 1, form_8x14, pixels_8x14);
    expand(vga_8x16_glyph_rows, 16, 1, form_16x14, pixels_16x14);
}

const glyph_form* glyph_form_for_font(int32_t font) {
    switch (font) {
    case 8: return &form_8x8;
    case 9: return &form_16x8;
    case 14: return &form_8x14;
    case 15: return &form_16x14;
    case 16: return &form_8x16;
    case 17: return &form_16x16;
    default: return nullptr;
    }
}

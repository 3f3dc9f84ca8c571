// The glyph tables in their drawing form: one byte per pixel (0 background, 255
// foreground), rows from the top, built at start-up from the stored bit rows.
#pragma once
#include <cstdint>

struct glyph_form {
    int32_t width;         // pixels per glyph row: 8, or 16 at double width
    int32_t height;        // rows per glyph: 8, 14 or 16
    const uint8_t* pixels; // 256 glyphs of width x height bytes, code page 437 order
};

// Builds every form. Start-up (window thread), before the update thread runs.
void glyph_forms_init();

// The form a page font number names: 8 (8x8), 14 (8x14), 16 (8x16) and their
// double-width twins 9, 15, 17. Null for any other number.
const glyph_form* glyph_form_for_font(int32_t font);

// The first pixel of a glyph of a form.
inline const uint8_t* glyph_pixels(const glyph_form& form, uint8_t code) {
    return form.pixels + static_cast<int32_t>(code) * form.width * form.height;
}

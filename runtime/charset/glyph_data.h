// The built-in glyph tables in their stored form: 256 glyphs in code page 437 order,
// one byte per pixel row from the top, bit 7 the leftmost pixel.
#pragma once
#include <cstdint>

extern const uint8_t vga_8x16_glyph_rows[4096]; // IBM VGA 8x16, 16 rows a glyph
extern const uint8_t pc_8x8_glyph_rows[2048];   // IBM PC 8x8, 8 rows a glyph

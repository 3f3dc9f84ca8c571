// The page the screenshot tests show, and its expected picture made straight from
// the stored glyph rows and the VGA colours, without the renderer.
#pragma once
#include <cstdint>
#include <cstdio>

// Every character of the code page, in every foreground colour on every
// background colour; nothing blinks.
uint8_t known_character(int32_t column, int32_t row); // 0-based
uint8_t known_attribute(int32_t column, int32_t row);

// The 640x400 picture of the page as a binary PPM.
void write_expected_page(std::FILE* out);

// The picture of 25 rows of text in light grey on black (a row shorter than 80
// characters is filled with blanks), as a binary PPM.
void write_text_picture(std::FILE* out, const char* const rows[25]);

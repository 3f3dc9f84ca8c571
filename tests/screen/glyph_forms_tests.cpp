// The glyph forms drawn out as pictures: the letter A of each set, the full block,
// and the font numbers that name no form.
#include "runtime/screen/glyph_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The font must name a form, because the pointer is dereferenced without a test for null.
std::vector<std::string> picture(int32_t font, uint8_t code) {
    // Called on every use so that a test can run alone or in any order; the double-width test
    // alone gets here six times.
    glyph_forms_init();
    const glyph_form& form = *glyph_form_for_font(font);
    const uint8_t* pixels = glyph_pixels(form, code);
    std::vector<std::string> rows;
    for (int32_t y = 0; y < form.height; ++y) {
        std::string row;
        // Pixels take one byte each, row after row without gaps: in an 8 wide form, column 3 of
        // row 2 is at 2 * 8 + 3 = 19.
        for (int32_t x = 0; x < form.width; ++x) row += pixels[y * form.width + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Must keep its 16 rows with a blank one at either end, since the 8x14 test cuts its expectation
// out of it.
const std::vector<std::string> vga_a = {
    "........", "........", "...#....", "..###...", ".##.##..", "##...##.", "##...##.", "#######.",
    "##...##.", "##...##.", "##...##.", "##...##.", "........", "........", "........", "........",
};

TEST(glyph_forms, vga_8x16_letter_a) {
    EXPECT_EQ(picture(16, 'A'), vga_a);
}

TEST(glyph_forms, vga_8x14_is_rows_1_to_14_of_8x16) {
    EXPECT_EQ(picture(14, 'A'), std::vector<std::string>(vga_a.begin() + 1, vga_a.end() - 1));
}

TEST(glyph_forms, pc_8x8_letter_a) {
    const std::vector<std::string> expected = {
        "..##....", ".####...", "##..##..", "##..##..",
        "######..", "##..##..", "##..##..", "........",
    };
    EXPECT_EQ(picture(8, 'A'), expected);
}

TEST(glyph_forms, double_width_uses_each_column_twice) {
    // These are the double-width fonts, and font - 1 is the narrow form of the same height: 8, 14
    // and 16.
    for (int32_t font : {9, 15, 17}) {
        std::vector<std::string> narrow = picture(font - 1, 'A'), wide = picture(font, 'A');
        // The loop indexes narrow by wide's rows, so a difference in height has to stop the test
        // here.
        ASSERT_EQ(wide.size(), narrow.size()) << font;
        for (size_t y = 0; y < wide.size(); ++y) {
            std::string doubled;
            // For example "..##...." becomes "....####........".
            for (char pixel : narrow[y]) doubled += std::string(2, pixel);
            EXPECT_EQ(wide[y], doubled) << "font " << font << " row " << y;
        }
    }
}

TEST(glyph_forms, full_block_fills_the_cell) {
    // 0xDB is the full block in code page 437. Taking the length from the row itself lets the 16
    // wide font 17 share the check with the 8 wide ones.
    for (int32_t font : {8, 14, 16, 17})
        for (const std::string& row : picture(font, 0xDB))
            EXPECT_EQ(row, std::string(row.size(), '#')) << "font " << font;
}

TEST(glyph_forms, other_font_numbers_name_no_form) {
    // Mostly the numbers just outside the valid ones, such as 7 below 8 and 18 above 17, plus a
    // valid number with its sign turned.
    for (int32_t font : {0, 7, 10, 13, 18, -16}) EXPECT_EQ(glyph_form_for_font(font), nullptr);
}
} // namespace

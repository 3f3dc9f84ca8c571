// The frame builder: colours of attributes, blink, the cursor and its shapes, what
// is redrawn when, and the passes that cannot draw.
#include "tests/screen/display_test_page.h"
#include "tests/test_support.h"

#include "runtime/core/memory.h"

#include <gtest/gtest.h>

namespace {
constexpr uint32_t black = 0xFF000000, blue = 0xFF0000AA, grey = 0xFFAAAAAA;
constexpr uint32_t yellow = 0xFFFFFF55, white = 0xFFFFFFFF;

// Pixel (x, y) of cell (column, row).
uint32_t cell_pixel(const display_test_page& t, int32_t column, int32_t row, int32_t x, int32_t y) {
    return t.pixel(column * 8 + x, row * 16 + y);
}

bool glyph_bit(uint8_t character, int32_t x, int32_t y) {
    // Each glyph takes 16 consecutive bytes, one for each pixel row, with the leftmost pixel in
    // the high bit: x 0 tests 0x80 and x 7 tests 0x01.
    return vga_8x16_glyph_rows[character * 16 + y] & (0x80 >> x);
}

struct cell_colour_case {
    const char* label;
    uint8_t attribute;
    uint64_t counter; // bit 3: the blink phase
    uint32_t ink;
    uint32_t paper;
};

// The low four bits of an attribute pick the ink, bits 4-6 the paper, and bit 7 makes the
// character blink. 0x9E is ink 14 on paper 1, blinking; at counter 8 its ink pixels take the paper
// colour. 0xF7 gives paper 7, not 15, because its top bit is the blink.
const cell_colour_case cell_colour_cases[] = {
    {"yellow on blue", 0x1E, 0, yellow, blue},
    {"steady in the other phase", 0x1E, 8, yellow, blue},
    {"blinking, shown phase", 0x9E, 0, yellow, blue},
    {"blinking, hidden phase", 0x9E, 8, blue, blue},
    {"background takes bits 4-6 only", 0xF7, 0, grey, grey},
    {"bright white on black", 0x0F, 0, white, black},
};

TEST(frame_builder, draws_glyphs_in_attribute_colours) {
    for (const cell_colour_case& c : cell_colour_cases) {
        SCOPED_TRACE(c.label);
        display_test_page t;
        t.put(3, 2, 'A', c.attribute);
        t.build(c.counter);
        ASSERT_NE(t.frame(), nullptr);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(cell_pixel(t, 3, 2, x, y), glyph_bit('A', x, y) ? c.ink : c.paper)
                    << "x " << x << " y " << y;
        EXPECT_EQ(cell_pixel(t, 4, 2, 0, 0), black); // a space in grey on black
    }
}

TEST(frame_builder, draws_the_whole_page_on_the_first_pass) {
    display_test_page t;
    for (int32_t i = 0; i < 2000; ++i)
        t.put(i % 80, i / 80, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7 % 128));
    t.build();
    EXPECT_EQ(t.frame()->width, 640);
    EXPECT_EQ(t.frame()->height, 400);
    EXPECT_EQ(t.pixels_off(), 0);
}

// A visible cursor on cell (10, 5), which gets `character` in `attribute`.
void put_cursor_cell(display_test_page& t, uint8_t character, uint8_t attribute) {
    t.put(10, 5, character, attribute);
    t.page.cursor_visible = true;
    // Cursor positions count from 1 and cells from 0, so column 11 and row 6 mean cell (10, 5).
    t.page.cursor_column = 11;
    t.page.cursor_row = 6;
}

// Cursor row 14 of cell (10, 5) is yellow.
bool cursor_shown(const display_test_page& t) {
    // A glyph with a solid yellow row 14 would pass as well, so the callers put a space there or
    // blink the block out.
    for (int32_t x = 0; x < 8; ++x)
        if (cell_pixel(t, 10, 5, x, 14) != yellow) return false;
    return true;
}

TEST(frame_builder, default_cursor_is_row_14_in_alternate_16_pass_periods) {
    display_test_page t;
    put_cursor_cell(t, ' ', 0x1E);
    // The counter goes up once every second pass of the update thread.
    for (uint64_t counter = 0; counter < 40; ++counter) {
        t.build(counter);
        // Eight counts make 16 passes. Counters 0-7 hide the cursor, 8-15 show it, 16-23 hide it,
        // and so on: counter 20 gives 20 / 8 = 2, which is even, so hidden.
        bool phase = (counter / 8) % 2 == 1;
        ASSERT_EQ(cursor_shown(t), phase) << "counter " << counter;
        for (int32_t y = 0; y < 16; ++y) {
            if (y == 14) continue;
            ASSERT_EQ(cell_pixel(t, 10, 5, 0, y), blue) << "row " << y;
        }
    }
}

TEST(frame_builder, cursor_keeps_the_cell_colour_while_its_character_blinks) {
    display_test_page t;
    put_cursor_cell(t, 0xDB, 0x9E); // a full block, blinking
    // Counter 8 hides blinking characters and shows the cursor at once. Row 14 can then be yellow
    // only if the cursor paints in the ink the cell has before the blink is applied.
    t.build(8);
    EXPECT_TRUE(cursor_shown(t));
    EXPECT_EQ(cell_pixel(t, 10, 5, 0, 13), blue); // the block is hidden
}

TEST(frame_builder, hidden_cursor_is_not_drawn) {
    display_test_page t;
    t.put(10, 5, ' ', 0x1E);
    t.page.cursor_column = 11;
    t.page.cursor_row = 6;
    // At counter 8 a visible cursor would be drawn, so the phase cannot be what keeps it away.
    t.build(8);
    EXPECT_EQ(t.pixels_off(), 0);
}

struct cursor_rows_case {
    const char* label;
    uint8_t start, end;
    int32_t first, last; // first > last: none
};

// The lines given are reshaped to the 16-row cell. Start 3 and end 5, two apart, give rows 12-14,
// while 3 and 6 give the lower half, 8-15. An end smaller than the start reaches from the end line
// to the bottom, so 7 and 3 give 3-15.
const cursor_rows_case cursor_rows_cases[] = {
    {"0 and 0: top row", 0, 0, 0, 0},
    {"end 0: none", 5, 0, 1, 0},
    {"end above start: end to bottom", 7, 3, 3, 15},
    {"end above start, beyond the cell", 20, 18, 18, 15},
    {"equal, up to 3", 2, 2, 2, 2},
    {"equal, 3", 3, 3, 3, 3},
    {"equal, from 4: row 14", 4, 4, 14, 14},
    {"equal, 13: row 14", 13, 13, 14, 14},
    {"from 3, one apart", 3, 4, 13, 14},
    {"from 6, one apart", 6, 7, 13, 14},
    {"from 3, two apart", 3, 5, 12, 14},
    {"from 3, three apart: lower half", 3, 6, 8, 15},
    {"from 5, far apart: lower half", 5, 15, 8, 15},
    {"from 0, up to 3", 0, 3, 0, 3},
    {"from 1, up to 2", 1, 2, 1, 2},
    {"from 0, from 4 on", 0, 7, 0, 15},
    {"from 1, from 4 on", 1, 4, 1, 15},
    {"2 and 3", 2, 3, 2, 3},
    {"2 and 4", 2, 4, 12, 14},
    {"2 and 5", 2, 5, 2, 15},
    {"2 and 15", 2, 15, 2, 15},
};

TEST(frame_builder, cursor_rows_follow_the_scan_line_shapes) {
    for (const cursor_rows_case& c : cursor_rows_cases) {
        cursor_span rows = cursor_rows(c.start, c.end);
        if (c.first > c.last)
            EXPECT_GT(rows.first, rows.last) << c.label;
        else
            EXPECT_TRUE(rows.first == c.first && rows.last == c.last)
                << c.label << ": " << rows.first << "-" << rows.last;
    }
}

TEST(frame_builder, cursor_shape_paints_its_rows_across_the_cell) {
    display_test_page t;
    put_cursor_cell(t, ' ', 0x1E);
    t.page.cursor_start_line = 2;
    t.page.cursor_end_line = 4; // rows 12-14
    t.build(8);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(cell_pixel(t, 10, 5, x, y), y >= 12 && y <= 14 ? yellow : blue)
                << "x " << x << " y " << y;
}

TEST(frame_builder, unchanged_page_makes_no_new_frame) {
    display_test_page t;
    t.build(0);
    const frame_slot* first = t.frame();
    uint64_t first_tag = first->tag.load();
    t.build(1); // same phases, same cells
    EXPECT_EQ(t.frame(), first);
    // The tag carries the sequence number, so a frame drawn again into the same slot would be
    // noticed here.
    EXPECT_EQ(first->tag.load(), first_tag);
    // The pass is still published, so that the window redraws.
    EXPECT_GT(t.slots->latest_pass.load(), sequence_of(first_tag));
    int32_t ready = 0;
    for (const frame_slot& slot : t.slots->slot) ready += state_of(slot.tag.load()) == slot_ready;
    EXPECT_EQ(ready, 1);
}

TEST(frame_builder, only_a_pass_that_draws_publishes_a_frame) {
    display_test_page t;
    t.build(0);
    uint64_t first = t.slots->latest_frame.load();
    ASSERT_NE(first, 0u);
    // Counters 1-7 keep phase 0: nothing to show, however many passes run.
    for (uint64_t counter = 1; counter < 8; ++counter) {
        t.build(counter);
        EXPECT_EQ(t.slots->latest_frame.load(), first) << "counter " << counter;
    }
    // The changes add up on one page, so their order matters: the phase entry works because the
    // entry before it was built at counter 7, and the later ones stay at 8 so that the phase
    // cannot be the cause of their frames.
    const struct {
        const char* change;
        void (*make)(display_test_page&);
        uint64_t counter;
    } changes[] = {
        {"a cell", [](display_test_page& p) { p.put(3, 4, 'A', 0x1E); }, 7},
        {"the phase", [](display_test_page&) {}, 8},
        {"the palette", [](display_test_page& p) { p.palette[0] = 0xFF010203; }, 8},
        {"the cursor cell", [](display_test_page& p) { p.page.cursor_column = 9; }, 8},
    };
    for (const auto& c : changes) {
        uint64_t before = t.slots->latest_frame.load();
        c.make(t);
        t.build(c.counter);
        EXPECT_GT(t.slots->latest_frame.load(), before) << c.change;
        t.build(c.counter);
        // The repeated pass raises the pass number by one and draws nothing: if the change was
        // drawn in pass 9, latest_pass is 10 and latest_frame still 9.
        EXPECT_EQ(t.slots->latest_frame.load(), t.slots->latest_pass.load() - 1) << c.change;
    }
}

TEST(frame_builder, redraws_only_changed_cells_over_a_copy_of_the_last_frame) {
    display_test_page t;
    t.build();
    // A mark on an unchanged cell of the last frame is carried into the next one.
    t.frame()->pixels[0] = 0x12345678;
    t.put(40, 12, 'Q', 0x1E);
    t.build();
    EXPECT_EQ(t.pixel(0, 0), 0x12345678u);
    // The mark is the one wrong pixel. A full redraw would have painted over it and given 0, and a
    // missed cell (40, 12) would give more.
    EXPECT_EQ(t.pixels_off(), 1);
}

TEST(frame_builder, palette_change_redraws_everything) {
    display_test_page t;
    t.put(0, 0, ' ', 0x10);
    t.build();
    // Pixel 639 ends the top row, in cell (79, 0), which does not use colour 1. Its mark
    // disappears only if cells without the changed colour are redrawn too.
    t.frame()->pixels[639] = 0x12345678;
    t.palette[1] = 0xFF102030;
    t.build();
    EXPECT_EQ(t.pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(t.pixels_off(), 0);
}

TEST(frame_builder, cursor_move_redraws_only_the_cell_it_left) {
    display_test_page t;
    put_cursor_cell(t, ' ', 0x1E);
    t.put(11, 5, ' ', 0x1E);
    t.build(8);
    ASSERT_TRUE(cursor_shown(t));
    t.page.cursor_column = 12;
    t.build(9); // same phase: the new cell shows the cursor once its phase comes again
    EXPECT_FALSE(cursor_shown(t));
    EXPECT_EQ(cell_pixel(t, 11, 5, 0, 14), blue);
    t.build(16);
    EXPECT_EQ(cell_pixel(t, 11, 5, 0, 14), blue);
    t.build(24);
    EXPECT_EQ(cell_pixel(t, 11, 5, 0, 14), yellow);
}

TEST(frame_builder, without_a_free_slot_the_pass_is_skipped_with_an_alert) {
    display_test_page t;
    reset_boxes();
    // One slot is shown and two are being built, so none is free or ready and the builder has
    // nothing to take.
    t.slots->slot[0].tag = slot_tag(1, slot_shown);
    t.slots->slot[1].tag = slot_tag(2, slot_building);
    t.slots->slot[2].tag = slot_tag(3, slot_building);
    t.build();
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0].title, "Alert");
    EXPECT_EQ(shown_boxes()[0].text, "Software frame buffer: Failed to find available frame");
    // Unlike a pass that finds nothing changed, a skipped pass is not published.
    EXPECT_EQ(t.slots->latest_pass.load(), 0u);
}

TEST(frame_builder, missing_previous_frame_is_alerted_and_the_frame_drawn_whole) {
    display_test_page t;
    t.put(0, 0, 'X', 0x4F);
    t.build();
    reset_boxes();
    // Freeing the slots takes away the last frame but not the builder's record of the cells. Just
    // cell (79, 24) differs from that record, so the X drawn at (0, 0) shows that the whole page
    // was painted again.
    for (frame_slot& slot : t.slots->slot) slot.tag = slot_tag(0, slot_free);
    t.put(79, 24, 'Y', 0x2E);
    t.build();
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0].text,
              "Text Screen Update: Failed to locate previous frame's data for comparison");
    EXPECT_EQ(t.pixels_off(), 0);
}

TEST(frame_builder, pass_without_memory_draws_nothing_and_the_next_draws_all) {
    // The first pass allocates the snapshot, the cells read and the frame, in order.
    for (long failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        display_test_page t;
        t.put(5, 5, 'M', 0x1E);
        memory_fail_after(failing);
        t.build();
        EXPECT_EQ(t.frame(), nullptr);
        // In the third case the snapshot already exists when the frame fails. If this pass took it
        // for drawn cells, it would find nothing changed and leave no frame.
        t.build();
        ASSERT_NE(t.frame(), nullptr);
        EXPECT_EQ(t.pixels_off(), 0);
    }
}
} // namespace

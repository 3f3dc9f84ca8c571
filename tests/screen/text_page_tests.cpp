// Pages: start-up's video pages and palette, duplicates, copies, freeing, the page
// references and handles, and the errors of each.
#include "runtime/core/memory.h"
#include "tests/screen/screen_test_support.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
TEST(screen_setup_test, eight_video_pages_of_blanks_with_page_0_current) {
    screen_setup();
    const text_page* page0 = page_from_reference(0);
    ASSERT_NE(page0, nullptr);
    EXPECT_EQ(displayed_page(), page0);
    // The display page answers to a handle as well as to the number 0, and both must lead to the
    // same record.
    EXPECT_EQ(current_write_page(), current_display_page());
    EXPECT_EQ(current_read_page(), current_display_page());
    EXPECT_EQ(page_from_reference(current_display_page()), page0);
    for (int n = 0; n < 8; ++n) {
        const text_page& p = *page_from_reference(n);
        // The pages lie 4096 bytes apart in one block, although 80 x 25 cells of two bytes fill
        // only 4000, so page 1 starts at byte 4096 and not at 4000.
        EXPECT_EQ(p.cells, page0->cells + n * 4096) << "page " << n;
        EXPECT_TRUE(p.is_video_page);
        // Steps over character and attribute pairs: a blank (32) with attribute 7 gives 32 * 256 +
        // 7 = 8199.
        for (int i = 0; i < 4000; i += 2)
            ASSERT_EQ(p.cells[i] * 256 + p.cells[i + 1], 32 * 256 + 7);
        EXPECT_EQ(std::memcmp(p.palette, default_palette, 16 * 4), 0);
        EXPECT_EQ(p.palette[16], 0u); // a text page's palette beyond entry 15 is empty
        if (n > 0) {
            EXPECT_NE(p.palette, page0->palette);
        }
    }
}

TEST(screen_setup_test, a_new_page_has_the_documented_defaults) {
    screen_setup();
    const text_page& p = *page_from_reference(0);
    EXPECT_TRUE(p.is_text);
    EXPECT_EQ(p.width, 80);
    EXPECT_EQ(p.height, 25);
    EXPECT_EQ(p.foreground, 7u);
    EXPECT_EQ(p.background, 0u);
    EXPECT_EQ(p.font, 16);
    EXPECT_EQ(p.view_top, 1);
    // The region ends one row above the bottom of the 25-row page.
    EXPECT_EQ(p.view_bottom, 24);
    EXPECT_EQ(p.cursor_column, 1);
    EXPECT_EQ(p.cursor_row, 1);
    EXPECT_FALSE(p.cursor_visible);
    EXPECT_EQ(p.cursor_start_line, 4);
    EXPECT_EQ(p.cursor_end_line, 4);
    EXPECT_EQ(p.holding_cursor, 0);
}

TEST(default_palette_test, holds_the_sixteen_text_colours) {
    const uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    // The top byte of an entry is 0xFF, so entry 1 is 0xFF0000AA. For entries 16 to 255 only that
    // byte is checked.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(default_palette[i], 0xFF000000 | rgb[i]) << i;
    for (int i = 16; i < 256; ++i) EXPECT_EQ(default_palette[i] >> 24, 0xFFu) << i;
}

TEST(new_text_page_test, sizes_below_1_create_nothing_and_one_row_keeps_a_region) {
    screen_setup();
    EXPECT_EQ(new_text_page(nullptr, 0, 25), 0);
    EXPECT_EQ(new_text_page(nullptr, 80, -1), 0);
    int32_t slot = new_text_page(nullptr, 10, 1);
    // The result is a positive slot whose negation is the page's handle, and 0 means nothing was
    // created. Slot 1 would give handle -1, which duplicate_page returns for failure.
    ASSERT_GT(slot, 1);
    // One row less than the height would be 0 here, so the region keeps its single row.
    EXPECT_EQ(page_from_reference(-slot)->view_bottom, 1);
    free_page(-slot);
}

TEST_F(page_test, a_duplicate_is_a_separate_copy_of_the_record_cells_and_palette) {
    print_text(literal("hello"), false);
    page->palette[3] = 0xFF123456;
    int32_t copy = duplicate_page(handle);
    ASSERT_LT(copy, -1);
    text_page& d = *page_from_reference(copy);
    EXPECT_EQ(row_text(d, 1), "hello");
    // Five characters printed from column 1 leave the cursor in column 6. The duplicate takes that
    // over, which is why the "!" printed below continues its text.
    EXPECT_EQ(d.cursor_column, 6);
    EXPECT_EQ(d.palette[3], 0xFF123456u);
    EXPECT_NE(d.cells, page->cells);
    EXPECT_NE(d.palette, page->palette);
    EXPECT_FALSE(d.is_video_page);
    select_write_page(copy);
    print_text(literal("!"), false);
    EXPECT_EQ(row_text(d, 1), "hello!");
    EXPECT_EQ(row_text(*page, 1), "hello");
    free_page(copy);
}

TEST_F(page_test, a_duplicate_without_memory_is_minus_1_and_takes_no_slot) {
    memory_fail_after(1); // the cells succeed, the palette fails
    EXPECT_EQ(duplicate_page(handle), -1);
    // Running out of memory shows only in the return value, unlike an unknown handle, which also
    // raises error 258.
    EXPECT_EQ(pending_error, 0u);
    int32_t copy = duplicate_page(handle);
    int32_t next = duplicate_page(handle);
    // The order matters: copy is freed last, so its slot is the newest free one and the next
    // duplicate must get it.
    free_page(next);
    free_page(copy);
    // Freed slots are taken again, newest first.
    EXPECT_EQ(duplicate_page(handle), copy);
    free_page(copy);
}

TEST_F(page_test, copy_page_overwrites_cells_of_the_same_geometry_only) {
    int32_t other = duplicate_page(handle);
    print_text(literal("source"), false);
    // The duplicate was made before the printing, so its row is blank and its cursor in column 1
    // until this call. The source's cursor is already in column 7.
    copy_page(handle, other);
    EXPECT_EQ(row_text(*page_from_reference(other), 1), "source");
    EXPECT_EQ(page_from_reference(other)->cursor_column, 1); // cells only
    copy_page(handle, handle);
    EXPECT_EQ(pending_error, 0u);

    int32_t narrow = -new_text_page(nullptr, 40, 25);
    copy_page(handle, narrow);
    // 40 columns against 80 is refused before any cell is written. An unknown handle gives the
    // same error 5 here, not the 258 that selecting or freeing one raises.
    EXPECT_EQ(pending_error, 5u);
    EXPECT_EQ(row_text(*page_from_reference(narrow), 1), "");
    pending_error = 0;
    copy_page(handle, -999);
    EXPECT_EQ(pending_error, 5u);
    pending_error = 0;
    free_page(narrow);
    free_page(other);
}

struct free_case {
    const char* label;
    int32_t handle;
    uint32_t error;
};

// Two refusals are told apart: error 5 for a page that exists but may not be freed, and 258 for a
// handle with no page behind it. The table is local because one of its handles is only known at
// run time.
TEST_F(page_test, freeing_what_is_no_duplicate_is_an_error) {
    int32_t freed = duplicate_page(handle);
    free_page(freed);
    const free_case cases[] = {
        {"page number", 0, 5},
        {"video page by handle", current_display_page(), 5},
        {"never a page", -1, 258},
        {"freed before", freed, 258},
        {"beyond the table", -2000000000, 258},
    };
    for (const free_case& c : cases) {
        free_page(c.handle);
        EXPECT_EQ(pending_error, c.error) << c.label;
        // free_page does nothing while an error is pending, so without this reset the next case
        // would see the code left by the previous one.
        pending_error = 0;
    }
}

TEST_F(page_test, freeing_the_write_or_read_page_returns_it_to_the_display_page) {
    int32_t copy = duplicate_page(handle);
    select_write_page(copy);
    select_read_page(copy);
    // One call must reset both selections, or they would still name a freed page. They go back to
    // the display page, not to the fixture's page that was selected before.
    free_page(copy);
    EXPECT_EQ(current_write_page(), current_display_page());
    EXPECT_EQ(current_read_page(), current_display_page());
}

TEST_F(page_test, selecting_an_unknown_handle_is_error_258_and_keeps_the_page) {
    select_write_page(-1);
    EXPECT_EQ(pending_error, 258u);
    EXPECT_EQ(current_write_page(), handle);
    pending_error = 0;
    select_read_page(-77777);
    EXPECT_EQ(pending_error, 258u);
    pending_error = 0;
    EXPECT_EQ(duplicate_page(-77777), -1);
    EXPECT_EQ(pending_error, 258u);
}

TEST_F(page_test, a_page_number_above_7_is_made_like_page_0_on_first_use) {
    select_write_page(9);
    text_page* nine = write_page();
    const text_page* page0 = page_from_reference(0);
    // Only the palette is shared with page 0; the cells are the page's own, as checked below.
    EXPECT_EQ(nine->palette, page0->palette);
    EXPECT_EQ(nine->width, 80);
    EXPECT_EQ(nine->height, 25);
    EXPECT_EQ(nine->cells[0], 32);
    EXPECT_EQ(nine->cells[1], 7);
    EXPECT_NE(nine->cells, page0->cells);
    // Looking the number up again finds the same record, so the page is made once.
    EXPECT_EQ(page_from_reference(9), nine);
    free_page(current_write_page()); // it shares page 0's palette: never freed
    EXPECT_EQ(pending_error, 5u);
}

TEST_F(page_test, page_operations_do_nothing_while_an_error_is_pending) {
    print_text(literal("keep"), false);
    int32_t copy = duplicate_page(handle);
    select_read_page(copy);
    // From here each call would leave a visible trace if it ran: another selection, overwritten
    // cells or a missing page.
    rt_error(53);
    EXPECT_EQ(duplicate_page(handle), -1);
    select_write_page(0);
    select_read_page(0);
    copy_page(0, handle);
    free_page(copy);
    EXPECT_EQ(current_write_page(), handle);
    EXPECT_EQ(current_read_page(), copy);
    EXPECT_NE(page_from_reference(copy), nullptr);
    EXPECT_EQ(row_text(*page, 1), "keep");
    // Must come before the free, which would otherwise be skipped and leave the duplicate in the
    // table.
    pending_error = 0;
    free_page(copy);
}

// Pointers to records are held across calls, so growth may not move them. Two taken before 4100
// duplicates are made must still match what the lookups return afterwards.
TEST_F(page_test, records_stay_put_while_the_table_grows) {
    const text_page* shown = displayed_page();
    text_page* first = page;
    std::vector<int32_t> copies;
    for (int i = 0; i < 4100; ++i) copies.push_back(duplicate_page(handle));
    std::sort(copies.begin(), copies.end());
    // After sorting, the last handle is the greatest, so this one check shows that no duplicate
    // failed with -1. Equal handles would now be neighbours, which the next check looks for.
    EXPECT_LT(copies.back(), -1);
    EXPECT_EQ(std::adjacent_find(copies.begin(), copies.end()), copies.end()); // all distinct
    EXPECT_EQ(displayed_page(), shown);
    EXPECT_EQ(page_from_reference(handle), first);
    for (int32_t copy : copies) free_page(copy);
    EXPECT_EQ(pending_error, 0u);
}
} // namespace

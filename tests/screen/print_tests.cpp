// Printing rules as tables: start state, texts printed, then the rows, the cursor and
// the held cursor; the fit check, clearing and the scrolling region.
#include "runtime/strings/rt_string.h"
#include "tests/screen/screen_test_support.h"

#include <string>
#include <utility>
#include <vector>

namespace {
struct print_call {
    std::string text;
    bool finish_line;
};

struct print_case {
    const char* label;
    int column, row; // start cursor
    bool lettered;   // start rows filled with letters (see letter_rows), else blank
    std::vector<print_call> calls;
    // Only the rows listed are compared; an empty list checks the cursor alone.
    std::vector<std::pair<int, std::string>> rows; // row -> text without trailing blanks
    int end_column, end_row;
    uint8_t end_holding;
};

// Must stay above print_cases: objects in one source file are initialised in order, and the table
// copies this string.
const std::string x80 = repeat('x', 80);

// Lettered pages have a on row 1 up to y on row 25, so a scroll shows as a shift: row 1 turns into
// b, and row 23 takes the z printed over the x of row 24. A tab from column 73 covers columns 73
// to 80; as the last byte it holds the cursor there, but with text behind it the line ends and
// that text starts on column 1.
const print_case print_cases[] = {
    {"eighty_characters_hold_the_cursor_on_column_80",
     1,
     1,
     false,
     {{x80, false}},
     {{1, x80}, {2, ""}},
     80,
     1,
     1},
    {"a_line_end_after_a_held_cursor_ends_one_line",
     1,
     1,
     false,
     {{x80, false}, {"", true}},
     {{1, x80}, {2, ""}},
     1,
     2,
     0},
    {"eighty_characters_with_a_line_end_end_one_line",
     1,
     1,
     false,
     {{x80, true}},
     {{1, x80}, {2, ""}},
     1,
     2,
     0},
    {"the_81st_character_goes_to_column_1_of_the_next_row",
     1,
     1,
     false,
     {{x80 + "y", false}},
     {{1, x80}, {2, "y"}},
     2,
     2,
     0},
    {"text_after_a_held_cursor_starts_on_the_next_row",
     1,
     1,
     false,
     {{x80, false}, {"ab", false}},
     {{1, x80}, {2, "ab"}},
     3,
     2,
     0},
    {"an_empty_text_without_line_end_keeps_the_hold",
     1,
     1,
     false,
     {{x80, false}, {"", false}},
     {{1, x80}},
     80,
     1,
     1},
    {"a_line_end_on_row_24_scrolls_rows_1_to_24_only",
     1,
     24,
     true,
     {{"z", true}},
     {{1, repeat('b', 80)},
      {22, repeat('w', 80)},
      {23, "z" + repeat('x', 79)},
      {24, ""},
      {25, repeat('y', 80)}},
     1,
     24,
     0},
    {"a_wrap_on_row_24_scrolls_too",
     75,
     24,
     true,
     {{"abcdefgh", false}},
     {{23, repeat('x', 74) + "abcdef"}, {24, "gh"}, {25, repeat('y', 80)}},
     3,
     24,
     0},
    {"a_tab_on_column_1_writes_spaces_on_columns_1_to_8",
     1,
     1,
     true,
     {{"\t", false}},
     {{1, repeat(' ', 8) + repeat('a', 72)}},
     9,
     1,
     0},
    {"a_tab_on_column_8_writes_one_space",
     8,
     1,
     true,
     {{"\t", false}},
     {{1, repeat('a', 7) + " " + repeat('a', 72)}},
     9,
     1,
     0},
    {"a_tab_from_column_73_as_last_byte_holds_on_column_80",
     73,
     1,
     true,
     {{"\t", false}},
     {{1, repeat('a', 72)}},
     80,
     1,
     1},
    {"a_tab_from_column_73_before_text_ends_the_line",
     73,
     1,
     true,
     {{"\tz", false}},
     {{1, repeat('a', 72)}, {2, "z" + repeat('b', 79)}},
     2,
     2,
     0},
    {"byte_13_inside_a_text_and_the_line_end_end_two_lines",
     1,
     1,
     false,
     {{"a\r", true}},
     {{1, "a"}, {2, ""}},
     1,
     3,
     0},
    {"byte_10_ends_a_line", 1, 1, false, {{"a\nb", false}}, {{1, "a"}, {2, "b"}}, 2, 2, 0},
    {"cursor_left_on_column_1_of_the_region_top_does_nothing",
     1,
     1,
     false,
     {{"\x1d", false}},
     {},
     1,
     1,
     0},
    {"cursor_left_on_column_1_goes_to_column_80_above",
     1,
     5,
     false,
     {{"\x1d", false}},
     {},
     80,
     4,
     0},
    {"cursor_right_on_the_last_cell_of_the_region_does_nothing",
     80,
     24,
     false,
     {{"\x1c", false}},
     {},
     80,
     24,
     0},
    {"cursor_right_on_column_80_goes_to_the_next_row",
     80,
     3,
     false,
     {{"\x1c", false}},
     {},
     1,
     4,
     0},
    {"cursor_up_stops_at_the_region_top", 5, 1, false, {{"\x1e", false}}, {}, 5, 1, 0},
    {"cursor_up_moves_one_row", 5, 5, false, {{"\x1e", false}}, {}, 5, 4, 0},
    {"cursor_down_stops_at_the_region_bottom", 5, 24, false, {{"\x1f", false}}, {}, 5, 24, 0},
    {"cursor_down_moves_one_row", 5, 23, false, {{"\x1f", false}}, {}, 5, 24, 0},
    {"home_goes_to_the_region_top", 40, 12, false, {{"\x0b", false}}, {}, 1, 1, 0},
    {"form_feed_clears_the_region_and_row_25",
     40,
     12,
     true,
     {{"\x0c", false}},
     {{1, ""}, {24, ""}, {25, ""}},
     1,
     1,
     0},
    {"control_bytes_are_not_stored_but_byte_8_is",
     1,
     1,
     false,
     {{"a\x1c\x1d"
       "b\x08",
       false}},
     {{1, "ab\x08"}},
     4,
     1,
     0},
    {"a_bell_writes_nothing", 1, 1, false, {{"\x07", false}}, {{1, ""}}, 1, 1, 0},
};

class print_test : public page_test, public testing::WithParamInterface<print_case> {};

TEST_P(print_test, rows_and_cursor) {
    const print_case& c = GetParam();
    if (c.lettered) letter_rows(*page);
    move_cursor(*page, c.column, c.row);
    // The calls share one page, so a cursor held by the first decides where the second begins.
    // After 80 characters, "ab" goes to row 2, while an empty text with a line end moves down just
    // one row.
    for (const print_call& call : c.calls) print_text(literal(call.text), call.finish_line);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(row_text(*page, row), text) << "row " << row;
    EXPECT_EQ(page->cursor_column, c.end_column);
    EXPECT_EQ(page->cursor_row, c.end_row);
    // Column 80 alone doesn't tell the two states apart: it can be a cursor waiting there after a
    // full row or one merely moved there.
    EXPECT_EQ(page->holding_cursor, c.end_holding);
}

INSTANTIATE_TEST_SUITE_P(cases, print_test, testing::ValuesIn(print_cases), case_label());

struct fit_case {
    const char* label;
    int column;
    uint8_t holding;
    size_t length;
    int end_column, end_row;
};

// Ten bytes from column 75 would need column 84, so the check starts a new line; from column 71
// they end exactly on 80. On column 1 a new line would gain nothing, so even 100 bytes stay. A
// held cursor also stays, since the next character goes to the following row anyway.
const fit_case fit_cases[] = {
    {"ten_bytes_on_column_75_go_to_a_new_line", 75, 0, 10, 1, 2},
    {"ten_bytes_on_column_71_fit_exactly", 71, 0, 10, 71, 1},
    {"a_long_text_on_column_1_stays", 1, 0, 100, 1, 1},
    {"a_held_cursor_stays", 80, 1, 10, 80, 1},
};

class fit_test : public page_test, public testing::WithParamInterface<fit_case> {};

TEST_P(fit_test, cursor_after_the_fit_check) {
    const fit_case& c = GetParam();
    move_cursor(*page, c.column, 1);
    page->holding_cursor = c.holding;
    // Only the length of the text matters to this check; the letters must not reach the page.
    fit_to_line(literal(repeat('q', c.length)));
    EXPECT_EQ(page->cursor_column, c.end_column);
    EXPECT_EQ(page->cursor_row, c.end_row);
    EXPECT_EQ(row_text(*page, 1), ""); // the check prints nothing
}

INSTANTIATE_TEST_SUITE_P(cases, fit_test, testing::ValuesIn(fit_cases), case_label());

TEST_F(page_test, characters_take_the_current_colours_and_leave_the_cursor) {
    page->foreground = 16 + 4; // blinking red
    page->background = 1;
    move_cursor(*page, 3, 2);
    put_character('Q');
    // Cells are two bytes, character then attribute, stored row by row: row 2, column 3 is cell
    // 82, at byte 164.
    const uint8_t* cell = page->cells + (80 + 2) * 2;
    EXPECT_EQ(cell[0], 'Q');
    // The 16 in the foreground becomes the top bit of the attribute, the background moves up four
    // bits and the colour 4 stays low: 0x80, 0x10 and 4 make 0x94.
    EXPECT_EQ(cell[1], 0x80 | 0x10 | 4);
    EXPECT_EQ(page->cursor_column, 3);
    // Blanks from scrolling and clearing carry the same attribute.
    clear_screen();
    EXPECT_EQ(page->cells[1], 0x94);
}

TEST_F(page_test, clear_screen_blanks_the_region_and_the_last_row_only) {
    letter_rows(*page);
    set_view_rows(5, 10, true);
    page->holding_cursor = 1;
    clear_screen();
    // Rows 4 and 11 border the region and must keep their letters, while row 25 is blanked
    // although it lies outside rows 5 to 10.
    EXPECT_EQ(row_text(*page, 4), repeat('d', 80));
    EXPECT_EQ(row_text(*page, 5), "");
    EXPECT_EQ(row_text(*page, 10), "");
    EXPECT_EQ(row_text(*page, 11), repeat('k', 80));
    EXPECT_EQ(row_text(*page, 25), "");
    EXPECT_EQ(page->cursor_row, 5);
    // Clearing moves the cursor to the top of the region but leaves the held flag as it was.
    EXPECT_EQ(page->holding_cursor, 1);
}

TEST_F(page_test, a_region_of_row_25_alone_blanks_it_on_a_line_end) {
    letter_rows(*page);
    set_view_rows(25, 25, true);
    EXPECT_EQ(page->cursor_row, 25);
    // Scrolling a region of one row has no row to bring up, so the row is just blanked and the
    // cursor stays on it.
    print_text(empty_string, true);
    EXPECT_EQ(row_text(*page, 24), repeat('x', 80));
    EXPECT_EQ(row_text(*page, 25), "");
    EXPECT_EQ(page->cursor_column, 1);
    EXPECT_EQ(page->cursor_row, 25);
}

TEST_F(page_test, the_whole_page_region_scrolls_row_25_too) {
    letter_rows(*page);
    move_cursor(*page, 7, 9);
    page->holding_cursor = 1;
    // With false the two zeros are not taken as row numbers, which would be an error, and the
    // region becomes rows 1 to 25. The cursor goes home and loses its hold.
    set_view_rows(0, 0, false);
    EXPECT_EQ(page->view_top, 1);
    EXPECT_EQ(page->view_bottom, 25);
    EXPECT_EQ(page->cursor_column, 1);
    EXPECT_EQ(page->cursor_row, 1);
    EXPECT_EQ(page->holding_cursor, 0);
    move_cursor(*page, 1, 25);
    print_text(empty_string, true);
    // Row 25 now belongs to the region, so its y moves up to row 24, whereas the default region
    // leaves it in place.
    EXPECT_EQ(row_text(*page, 24), repeat('y', 80));
    EXPECT_EQ(row_text(*page, 25), "");
}

struct region_case {
    const char* label;
    int top, bottom;
};

// Each entry breaks one rule: the top is at least 1, the bottom at most 25, and the top not below
// the bottom. Equal rows are allowed, as the region of row 25 alone shows.
const region_case bad_regions[] = {
    {"top_0", 0, 10},
    {"bottom_26", 10, 26},
    {"top_below_bottom", 11, 10},
};

class bad_region_test : public page_test, public testing::WithParamInterface<region_case> {};

TEST_P(bad_region_test, is_error_5_and_changes_nothing) {
    // A valid region sends the cursor home, so it starts away from column 1 and row 1 to show that
    // a refused one doesn't move it.
    move_cursor(*page, 7, 9);
    set_view_rows(GetParam().top, GetParam().bottom, true);
    EXPECT_EQ(pending_error, 5u);
    EXPECT_EQ(page->view_top, 1);
    EXPECT_EQ(page->view_bottom, 24);
    EXPECT_EQ(page->cursor_column, 7);
    EXPECT_EQ(page->cursor_row, 9);
}

INSTANTIATE_TEST_SUITE_P(cases, bad_region_test, testing::ValuesIn(bad_regions), case_label());

TEST_F(page_test, nothing_is_printed_while_an_error_is_pending) {
    rt_error(53);
    print_text(literal("abc"), true);
    clear_screen();
    // These rows are valid, so it is the pending error alone that keeps the region unchanged; the
    // error itself must also survive all three calls as 53.
    set_view_rows(3, 4, true);
    EXPECT_EQ(row_text(*page, 1), "");
    EXPECT_EQ(page->cursor_row, 1);
    EXPECT_EQ(page->view_top, 1);
    EXPECT_EQ(pending_error, 53u);
}

TEST_F(page_test, a_tab_ends_at_the_line_end_on_a_narrow_page) {
    // A width that is no multiple of 8 has no tab stop on its last column.
    int32_t narrow = -new_text_page(nullptr, 10, 5);
    select_write_page(narrow);
    move_cursor(*write_page(), 9, 1);
    // From column 9 the next tab stop lies beyond the 10 columns of the page, so the tab stops on
    // column 10 and holds the cursor there.
    print_text(literal("\t"), false);
    EXPECT_EQ(write_page()->cursor_column, 10);
    EXPECT_EQ(write_page()->holding_cursor, 1);
    // Not the last byte: the line ends and the tab with it.
    write_page()->holding_cursor = 0;
    move_cursor(*write_page(), 9, 3);
    print_text(literal("\tz"), false);
    EXPECT_EQ(row_text(*write_page(), 3), "");
    // Blanks carried over to reach column 16 would put six of them on row 4 and the z on column 7;
    // it must stand on column 1.
    EXPECT_EQ(row_text(*write_page(), 4), "z");
    free_page(narrow);
}
} // namespace

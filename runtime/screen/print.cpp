// Printing on the write page with the PC text screen's rules: control bytes, the
// wrap at the last column and the held cursor, line ends that scroll only the
// region, the fit check before an item, clearing and the scrolling region.
#include "runtime/core/error_numbers.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/rt_error.h"
#include "runtime/screen/row_sink.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"

namespace {
uint8_t* cell_at(const text_page& page, int32_t column, int32_t row) {
    return page.cells + (static_cast<size_t>(row - 1) * page.width + (column - 1)) * 2;
}

void blank_rows(text_page& page, int32_t first, int32_t last) {
    if (last < first) return;
    size_t count = static_cast<size_t>(last - first + 1) * page.width;
    fill_cells(cell_at(page, 1, first), count, 32, text_attribute(page));
}

// Bytes 28-31 move the cursor inside the scrolling region and never scroll it.
void cursor_right(text_page& p) {
    if (p.cursor_row >= p.view_bottom && p.cursor_column >= p.width) return;
    if (p.cursor_column < p.width)
        move_cursor(p, p.cursor_column + 1, p.cursor_row);
    else
        move_cursor(p, 1, p.cursor_row + 1);
}

void cursor_left(text_page& p) {
    if (p.cursor_column == 1 && (p.cursor_row == p.view_top || p.cursor_row > p.view_bottom))
        return;
    if (p.cursor_column > 1)
        move_cursor(p, p.cursor_column - 1, p.cursor_row);
    else
        move_cursor(p, p.width, p.cursor_row - 1);
}

void cursor_up(text_page& p) {
    if (p.view_top < p.cursor_row && p.cursor_row <= p.view_bottom)
        move_cursor(p, p.cursor_column, p.cursor_row - 1);
}

void cursor_down(text_page& p) {
    if (p.view_top <= p.cursor_row && p.cursor_row < p.view_bottom)
        move_cursor(p, p.cursor_column, p.cursor_row + 1);
}

enum class wrap { none, held, new_line };

// An ordinary character at the cursor. Past the last column the line ends, except
// after the last byte of a text printed without a line end: there the cursor waits
// on the last column, so that a line end printed next does not end two lines.
wrap ordinary_character(text_page& p, uint8_t code, bool last_byte, bool finish_line) {
    put_character(code);
    if (p.cursor_column < p.width) {
        move_cursor(p, p.cursor_column + 1, p.cursor_row);
        return wrap::none;
    }
    if (!finish_line && last_byte) {
        p.holding_cursor = 1;
        return wrap::held;
    }
    new_line();
    return wrap::new_line;
}

// Spaces up to and including the next column that is a multiple of 8. The tab also
// stops where its space ended or held the line, which only matters on a page whose
// width is not a multiple of 8 (it would otherwise never reach its stop).
wrap tab(text_page& p, bool last_byte, bool finish_line) {
    for (;;) {
        bool at_stop = p.cursor_column % 8 == 0;
        wrap result = ordinary_character(p, ' ', last_byte, finish_line);
        if (at_stop || result != wrap::none) return result;
    }
}

// One byte of printed text: a control code acts on the cursor or the page, any other
// byte is placed as a character. Returns whether it ended the line by wrapping.
bool print_control_or_character(text_page& p, uint8_t byte, bool last_byte, bool finish_line) {
    switch (byte) {
    case 28: cursor_right(p); return false;
    case 29: cursor_left(p); return false;
    case 30: cursor_up(p); return false;
    case 31: cursor_down(p); return false;
    case 12: clear_screen(); return false;
    case 11: move_cursor(p, 1, p.view_top); return false;
    case 9: return tab(p, last_byte, finish_line) == wrap::new_line;
    case 7: host_sleep_ms(250); return false; // the bell makes no sound here
    case 10:
    case 13: new_line(); return false;
    default: return ordinary_character(p, byte, last_byte, finish_line) == wrap::new_line;
    }
}

void print_bytes(const uint8_t* bytes, int32_t length, bool finish_line) {
    if (pending_error) return;
    text_page& p = *write_page();
    if (p.holding_cursor && (length > 0 || finish_line)) {
        p.holding_cursor = 0;
        // Text goes on the next line; a bare line end just releases the cursor and
        // ends the line below.
        if (length > 0) new_line();
    }
    bool ended_by_wrap = false;
    for (int32_t i = 0; i < length; ++i)
        ended_by_wrap = print_control_or_character(p, bytes[i], i + 1 == length, finish_line);
    if (finish_line && !ended_by_wrap) new_line();
}
} // namespace

void print_text(rt_string* text, bool finish_line) {
    print_bytes(text->text, text->length, finish_line);
}

void print_character(uint8_t byte) {
    print_bytes(&byte, 1, false);
}

void put_character(uint8_t code) {
    text_page& p = *write_page();
    uint8_t* cell = cell_at(p, p.cursor_column, p.cursor_row);
    shared_store(cell[0], code);
    shared_store(cell[1], text_attribute(p));
}

void new_line() {
    text_page& p = *write_page();
    pass_finished_row(p);
    if (p.cursor_row < p.view_bottom) {
        move_cursor(p, 1, p.cursor_row + 1);
        return;
    }
    // Scroll the region alone: rows outside it never move.
    int32_t top = p.view_top, bottom = p.view_bottom;
    size_t row_bytes = static_cast<size_t>(p.width) * 2;
    for (int32_t row = top; row < bottom; ++row)
        store_cell_bytes(cell_at(p, 1, row), cell_at(p, 1, row + 1), row_bytes);
    blank_rows(p, bottom, bottom);
    move_cursor(p, 1, bottom);
}

void fit_to_line(rt_string* text) {
    text_page& p = *write_page();
    if (p.holding_cursor || p.cursor_column == 1) return;
    if (static_cast<int64_t>(p.cursor_column) + text->length - 1 > p.width) new_line();
}

void clear_screen() {
    if (pending_error) return;
    text_page& p = *write_page();
    move_cursor(p, 1, p.view_top);
    blank_rows(p, p.view_top, p.view_bottom);
    blank_rows(p, p.height, p.height);
}

void set_view_rows(int32_t top, int32_t bottom, bool given) {
    if (pending_error) return;
    text_page& p = *write_page();
    int32_t rows = page_rows();
    if (!given) {
        top = 1;
        bottom = rows;
    } else if (top < 1 || top > bottom || bottom > rows) {
        rt_error(error_illegal_function_call);
        return;
    }
    p.view_top = static_cast<int16_t>(top);
    p.view_bottom = static_cast<int16_t>(bottom);
    move_cursor(p, 1, top);
    p.holding_cursor = 0;
}

int32_t page_rows() {
    return write_page()->height;
}

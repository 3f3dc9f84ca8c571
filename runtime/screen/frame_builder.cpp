// Building a frame from the display page: change detection against the snapshot of
// the cells last drawn, the copy of the newest finished frame, and the drawing of
// changed cells with attributes, blink and cursor. The page is read without a lock
// while the program thread writes it; a torn read shows on one frame and differs
// from the page on the next pass, which draws the cell again.
#include "runtime/screen/frame_builder.h"

#include "runtime/core/memory.h"
#include "runtime/core/message_box.h"
#include "runtime/screen/glyph_forms.h"
#include "runtime/screen/text_page.h"

#include <cstring>
#include <utility>

namespace {
// Pages of this system always use font 16: cells of 8x16 pixels.
constexpr int32_t cell_width = 8;
constexpr int32_t cell_height = 16;

// What one pass takes from the page and the frame counter.
struct page_view {
    int32_t columns;
    int32_t rows;
    int32_t blink_phase;
    int32_t cursor_phase;
    int32_t cursor_column; // 0-based
    int32_t cursor_row;
    bool cursor_visible;
    cursor_span cursor;
    const glyph_form* form;
};

page_view view_page(const text_page& page, uint64_t frame_counter) {
    int32_t phase = static_cast<int32_t>((frame_counter >> 3) & 1);
    return {shared_load(page.width),
            shared_load(page.height),
            phase,
            phase,
            shared_load(page.cursor_column) - 1,
            shared_load(page.cursor_row) - 1,
            shared_load(page.cursor_visible),
            cursor_rows(shared_load(page.cursor_start_line), shared_load(page.cursor_end_line)),
            glyph_form_for_font(16)};
}

// Gives the snapshot the page's geometry; a new geometry means a full redraw.
// False when the memory for it is not available.
bool fit_snapshot(frame_builder& b, int32_t columns, int32_t rows) {
    if (columns == b.columns && rows == b.rows) return true;
    b.previous_valid = false;
    size_t bytes = static_cast<size_t>(columns) * rows * 2;
    uint8_t* snapshot = static_cast<uint8_t*>(memory_resize(b.snapshot, bytes));
    if (snapshot) b.snapshot = snapshot;
    uint8_t* reading = snapshot ? static_cast<uint8_t*>(memory_resize(b.reading, bytes)) : nullptr;
    if (reading) b.reading = reading;
    b.columns = reading ? columns : 0;
    b.rows = reading ? rows : 0;
    return reading != nullptr;
}

// Reads the cells and the palette; a palette change means a full redraw.
void read_page(frame_builder& b, const text_page& page) {
    size_t bytes = static_cast<size_t>(b.columns) * b.rows * 2;
    for (size_t i = 0; i < bytes; ++i) b.reading[i] = shared_load(page.cells[i]);
    for (int32_t i = 0; i < 256; ++i) {
        uint32_t entry = shared_load(page.palette[i]);
        if (entry != b.palette[i]) b.previous_valid = false;
        b.palette[i] = entry;
    }
}

bool cursor_moved(const frame_builder& b, const page_view& now) {
    return now.cursor_column != b.cursor_column || now.cursor_row != b.cursor_row;
}

bool anything_changed(const frame_builder& b, const page_view& now) {
    size_t bytes = static_cast<size_t>(b.columns) * b.rows * 2;
    return !b.previous_valid || std::memcmp(b.reading, b.snapshot, bytes) != 0 ||
           now.blink_phase != b.blink_phase || now.cursor_phase != b.cursor_phase ||
           cursor_moved(b, now);
}

// The slot's buffer holds the frame; false when the memory is not available.
bool fit_pixels(frame_slot& slot, int32_t width, int32_t height) {
    size_t bytes = static_cast<size_t>(width) * height * 4;
    if (bytes > slot.capacity) {
        void* grown = memory_resize(slot.pixels, bytes);
        if (!grown) return false;
        slot.pixels = static_cast<uint32_t*>(grown);
        slot.capacity = static_cast<uint32_t>(bytes);
    }
    slot.width = width;
    slot.height = height;
    return true;
}

// Unchanged cells are kept by starting from the newest finished frame.
void start_from_previous(frame_builder& b, frame_slots& slots, int32_t index) {
    int32_t previous = newest_finished_slot(slots, index);
    if (previous < 0) {
        alert_box("Text Screen Update: Failed to locate previous frame's data for comparison");
        b.previous_valid = false;
        return;
    }
    const frame_slot& from = slots.slot[previous];
    frame_slot& to = slots.slot[index];
    std::memcpy(to.pixels, from.pixels, static_cast<size_t>(to.width) * to.height * 4);
}

bool cell_needs_drawing(const frame_builder& b, const page_view& now, int32_t column, int32_t row,
                        size_t at) {
    if (!b.previous_valid) return true;
    uint8_t attribute = b.reading[at + 1];
    bool is_cursor_cell = column == now.cursor_column && row == now.cursor_row;
    bool was_cursor_cell = column == b.cursor_column && row == b.cursor_row;
    return b.reading[at] != b.snapshot[at] || attribute != b.snapshot[at + 1] ||
           ((attribute & 0x80) && now.blink_phase != b.blink_phase) ||
           (is_cursor_cell && now.cursor_phase != b.cursor_phase) ||
           (was_cursor_cell && cursor_moved(b, now));
}

void draw_cell(const frame_builder& b, const page_view& now, uint32_t* pixels, int32_t frame_width,
               int32_t column, int32_t row, size_t at) {
    uint8_t attribute = b.reading[at + 1];
    int32_t foreground = attribute & 15;
    int32_t background = (attribute >> 4) & 7;
    // Blinking characters disappear into their background in one phase.
    if ((attribute & 0x80) && now.blink_phase == 1) foreground = background;
    uint32_t ink = b.palette[foreground];
    uint32_t paper = b.palette[background];
    const uint8_t* glyph = glyph_pixels(*now.form, b.reading[at]);
    uint32_t* out = pixels + static_cast<size_t>(row) * cell_height * frame_width +
                    static_cast<size_t>(column) * cell_width;
    for (int32_t y = 0; y < cell_height; ++y, out += frame_width, glyph += cell_width)
        for (int32_t x = 0; x < cell_width; ++x) out[x] = glyph[x] ? ink : paper;
    if (!now.cursor_visible || now.cursor_phase != 1 || column != now.cursor_column ||
        row != now.cursor_row)
        return;
    // The cursor takes the cell's own foreground colour, blinking or not.
    out -= static_cast<size_t>(cell_height) * frame_width;
    for (int32_t y = now.cursor.first; y <= now.cursor.last; ++y)
        for (int32_t x = 0; x < cell_width; ++x)
            out[y * frame_width + x] = b.palette[attribute & 15];
}

void draw_changed_cells(const frame_builder& b, const page_view& now, frame_slot& slot) {
    size_t at = 0;
    for (int32_t row = 0; row < now.rows; ++row)
        for (int32_t column = 0; column < now.columns; ++column, at += 2)
            if (cell_needs_drawing(b, now, column, row, at))
                draw_cell(b, now, slot.pixels, slot.width, column, row, at);
}

void remember_pass(frame_builder& b, const page_view& now) {
    std::swap(b.snapshot, b.reading);
    b.blink_phase = now.blink_phase;
    b.cursor_phase = now.cursor_phase;
    b.cursor_column = now.cursor_column;
    b.cursor_row = now.cursor_row;
    b.previous_valid = true;
}
} // namespace

void build_frame(frame_builder& b, frame_slots& slots, const text_page& page) {
    int32_t index = take_slot(slots);
    if (index < 0) {
        alert_box("Software frame buffer: Failed to find available frame");
        return;
    }
    page_view now = view_page(page, b.frame_counter.load(std::memory_order_relaxed));
    frame_slot& slot = slots.slot[index];
    // Without memory for the snapshot or the frame the pass is given up; the page
    // is compared again, and drawn in full, on the next one.
    if (!fit_snapshot(b, now.columns, now.rows)) return finish_slot(slots, index, false);
    read_page(b, page);
    if (!anything_changed(b, now)) return finish_slot(slots, index, false);
    if (!fit_pixels(slot, now.columns * cell_width, now.rows * cell_height)) {
        b.previous_valid = false;
        return finish_slot(slots, index, false);
    }
    if (b.previous_valid) start_from_previous(b, slots, index);
    draw_changed_cells(b, now, slot);
    remember_pass(b, now);
    finish_slot(slots, index, true);
}

cursor_span cursor_rows(uint8_t start_line, uint8_t end_line) {
    // The shapes a PC display adapter gives the scan-line pairs, mapped onto the
    // 16 rows of the cell; the first matching rule wins.
    int32_t s = start_line, e = end_line;
    constexpr int32_t last = cell_height - 1;
    if (s == 0 && e == 0) return {0, 0};
    if (e == 0) return {1, 0};
    if (e < s) return {e, last};
    if (s == e) return s <= 3 ? cursor_span{s, s} : cursor_span{14, 14};
    if (s >= 3)
        return e == s + 1   ? cursor_span{13, 14}
               : e == s + 2 ? cursor_span{12, 14}
                            : cursor_span{8, last};
    if (s <= 1) return e <= 3 ? cursor_span{s, e} : cursor_span{s, last};
    if (e == 3) return {2, 3};
    return e == 4 ? cursor_span{12, 14} : cursor_span{2, last};
}

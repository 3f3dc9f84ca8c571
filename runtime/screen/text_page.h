// The text screen held in memory: video memory with its eight pages, the text_page
// record, the page table and the printing operations that write onto the page.
// Pages belong to the program thread; the update thread reads the display page's
// cells, cursor fields and palette while they change (see shared_load below).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

struct rt_string;

struct text_page {
    bool is_text = true;
    uint16_t width = 80;
    uint16_t height = 25;
    uint32_t foreground = 7; // 0-31; 16-31 blink
    uint32_t background = 0; // 0-7
    int32_t font = 16;       // 8x16-pixel cells
    int16_t view_top = 1;    // scrolling region, 1-based, inclusive
    int16_t view_bottom = 24;
    int16_t cursor_column = 1; // 1-based
    int16_t cursor_row = 1;
    bool cursor_visible = false;
    uint8_t cursor_start_line = 4;
    uint8_t cursor_end_line = 4;
    uint8_t* cells = nullptr;    // width x height pairs (character, attribute)
    uint32_t* palette = nullptr; // 256 entries 0xAARRGGBB
    uint8_t holding_cursor = 0;
    bool is_video_page = false;
    bool owns_cells = false; // cells were allocated for this page (freed with it)
};

// Fields that the update thread reads while the program thread writes them (cells,
// palette entries, cursor position, visibility and shape) go through these, so the
// unlocked sharing is a set of relaxed atomic accesses rather than a data race.
template <class T>
inline T shared_load(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <class T>
inline void shared_store(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// Writes a page's cells through shared_store, since the update thread may be
// reading them: `count` bytes copied, or `cell_count` cells filled with one pair.
void store_cell_bytes(uint8_t* to, const uint8_t* from, size_t count);
void fill_cells(uint8_t* to, size_t cell_count, uint8_t character, uint8_t attribute);

// The attribute byte of a character written in the page's current colours.
uint8_t text_attribute(const text_page& page);

// The one place that moves a page's cursor.
void move_cursor(text_page& page, int32_t column, int32_t row);

// The default VGA palette (256 entries, alpha 0xFF); text pages copy entries 0-15.
extern const uint32_t default_palette[256];

// Creates video memory and its eight pages; page 0 becomes the write, read and
// display page. Window thread, at start-up.
void screen_setup();

// Test seam: the page a reference names (0-7 and above: video pages; -n: table slot
// n), or null.
text_page* page_from_reference(int32_t reference);

// The page the display shows. Records never move once created, so the update
// thread may keep reading through this pointer.
const text_page* displayed_page();

// Printing on the write page.
void print_text(rt_string* text, bool finish_line);
// One byte as print_text prints it, with no line end and no string to build.
void print_character(uint8_t byte);
void fit_to_line(rt_string* text);
void new_line();
void put_character(uint8_t code);
void clear_screen();
void set_view_rows(int32_t top, int32_t bottom, bool given);
int32_t page_rows();

// Pages. Test seam: new_text_page, a page of any size (the program's own pages are
// the video pages and their duplicates).
int32_t new_text_page(uint8_t* memory, int32_t width, int32_t height);
int32_t duplicate_page(int32_t reference);
void copy_page(int32_t source, int32_t destination);
void free_page(int32_t handle);
void select_write_page(int32_t reference);
void select_read_page(int32_t reference);
int32_t current_write_page();
int32_t current_read_page();
int32_t current_display_page();
text_page* write_page();

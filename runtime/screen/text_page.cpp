// Pages of the text screen: video memory and its eight pages, the page table with its
// free stack, page references and handles, duplicates, copies and the selections.
#include "runtime/screen/text_page.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/memory.h"
#include "runtime/core/rt_error.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr int32_t video_page_count = 8;
constexpr size_t video_page_bytes = 4096;
constexpr int32_t records_per_block = 4096;
constexpr int32_t first_page_slot = 2; // slots 0 and 1 never hold a page: -1 means failure
constexpr size_t palette_bytes = 256 * sizeof(uint32_t);

uint8_t video_memory[video_page_count * video_page_bytes];
uint32_t video_palettes[video_page_count][256];

// Records live in blocks that never move: the update thread keeps a pointer to the
// display page. The first block is static, so start-up cannot run out of memory.
text_page first_block[records_per_block];
std::vector<text_page*> blocks{first_block};
std::vector<std::unique_ptr<text_page[]>> grown_blocks;
int32_t unused_slot = first_page_slot; // next slot never handed out
std::vector<int32_t> free_slots;

// Page numbers to slots: 0-7 from start-up, higher numbers on first use.
struct video_page {
    int32_t number;
    int32_t slot;
};
std::vector<video_page> video_pages;

int32_t write_slot = 0;
int32_t read_slot = 0;
std::atomic<text_page*> display_record{nullptr};
int32_t display_slot = 0;

text_page& record(int32_t slot) {
    return blocks[static_cast<size_t>(slot / records_per_block)][slot % records_per_block];
}

// A live page always has cells; a free slot has none.
bool holds_page(int64_t slot) {
    return slot >= first_page_slot && slot < unused_slot &&
           record(static_cast<int32_t>(slot)).cells != nullptr;
}

// A slot for a new page, 0 when the table cannot grow.
int32_t take_slot() {
    if (!free_slots.empty()) {
        int32_t slot = free_slots.back();
        free_slots.pop_back();
        return slot;
    }
    if (unused_slot == static_cast<int32_t>(blocks.size()) * records_per_block) {
        std::unique_ptr<text_page[]> block(new (std::nothrow) text_page[records_per_block]);
        if (!block) return 0;
        blocks.push_back(block.get());
        grown_blocks.push_back(std::move(block));
    }
    return unused_slot++;
}

void release_slot(int32_t slot) {
    record(slot) = text_page{};
    free_slots.push_back(slot);
}

uint8_t* new_cells(int32_t width, int32_t height) {
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* cells = static_cast<uint8_t*>(memory_resize(nullptr, count * 2));
    if (cells) fill_cells(cells, count, 32, 7);
    return cells;
}

void init_page(int32_t slot, uint8_t* cells, uint32_t* palette, int32_t width, int32_t height) {
    text_page& page = record(slot);
    page = text_page{};
    page.width = static_cast<uint16_t>(width);
    page.height = static_cast<uint16_t>(height);
    page.view_bottom = static_cast<int16_t>(height > 1 ? height - 1 : 1);
    page.cells = cells;
    page.palette = palette;
}

// A further video page for a number above 7: page 0's geometry, its own cells and
// page 0's palette. 0 when memory ran out.
int32_t create_video_page(int32_t number) {
    const text_page& page0 = record(video_pages[0].slot);
    uint8_t* cells = new_cells(page0.width, page0.height);
    int32_t slot = cells ? take_slot() : 0;
    if (!slot) {
        memory_free(cells);
        return 0;
    }
    init_page(slot, cells, page0.palette, page0.width, page0.height);
    record(slot).font = page0.font;
    record(slot).is_video_page = true;
    record(slot).owns_cells = true;
    video_pages.push_back({number, slot});
    return slot;
}

int32_t slot_of_video_page(int32_t number) {
    for (const video_page& v : video_pages)
        if (v.number == number) return v.slot;
    return create_video_page(number);
}

// The slot a reference names, or 0. Raises `bad_handle` for a negative reference
// that names no page, and "Out of memory" when a further video page cannot be made.
int32_t resolve(int32_t reference, error_number bad_handle) {
    if (reference >= 0) {
        int32_t slot = slot_of_video_page(reference);
        if (!slot) rt_error(error_out_of_memory);
        return slot;
    }
    int64_t slot = -static_cast<int64_t>(reference);
    if (!holds_page(slot)) {
        rt_error(bad_handle);
        return 0;
    }
    return static_cast<int32_t>(slot);
}
} // namespace

void store_cell_bytes(uint8_t* to, const uint8_t* from, size_t count) {
    for (size_t i = 0; i < count; ++i) shared_store(to[i], from[i]);
}

void fill_cells(uint8_t* to, size_t cell_count, uint8_t character, uint8_t attribute) {
    for (size_t i = 0; i < cell_count; ++i) {
        shared_store(to[2 * i], character);
        shared_store(to[2 * i + 1], attribute);
    }
}

uint8_t text_attribute(const text_page& page) {
    uint32_t blink = (page.foreground & 16) ? 128 : 0;
    return static_cast<uint8_t>((page.foreground & 15) | (page.background * 16) | blink);
}

void move_cursor(text_page& page, int32_t column, int32_t row) {
    shared_store(page.cursor_column, static_cast<int16_t>(column));
    shared_store(page.cursor_row, static_cast<int16_t>(row));
}

void screen_setup() {
    if (!video_pages.empty()) return; // once per process; later calls change nothing
    fill_cells(video_memory, sizeof video_memory / 2, 32, 7);
    for (int32_t n = 0; n < video_page_count; ++n) {
        std::memcpy(video_palettes[n], default_palette, 16 * sizeof(uint32_t));
        int32_t slot = take_slot();
        init_page(slot, video_memory + n * video_page_bytes, video_palettes[n], 80, 25);
        record(slot).is_video_page = true;
        video_pages.push_back({n, slot});
    }
    write_slot = read_slot = display_slot = video_pages[0].slot;
    display_record.store(&record(display_slot), std::memory_order_release);
}

int32_t new_text_page(uint8_t* memory, int32_t width, int32_t height) {
    // The record keeps the size in 16 bits and the region's rows signed.
    if (width < 1 || height < 1 || width > UINT16_MAX || height > INT16_MAX) return 0;
    uint8_t* cells = memory ? memory : new_cells(width, height);
    auto* palette = static_cast<uint32_t*>(memory_zero_alloc(palette_bytes));
    int32_t slot = cells && palette ? take_slot() : 0;
    if (!slot) {
        if (!memory) memory_free(cells);
        memory_free(palette);
        return 0;
    }
    std::memcpy(palette, default_palette, 16 * sizeof(uint32_t));
    init_page(slot, cells, palette, width, height);
    record(slot).owns_cells = memory == nullptr;
    return slot;
}

text_page* page_from_reference(int32_t reference) {
    if (reference >= 0) {
        int32_t slot = slot_of_video_page(reference);
        return slot ? &record(slot) : nullptr;
    }
    int64_t slot = -static_cast<int64_t>(reference);
    return holds_page(slot) ? &record(static_cast<int32_t>(slot)) : nullptr;
}

const text_page* displayed_page() {
    return display_record.load(std::memory_order_acquire);
}

int32_t duplicate_page(int32_t reference) {
    if (pending_error) return -1;
    int32_t source_slot = resolve(reference, error_invalid_handle);
    if (!source_slot) return -1;
    const text_page& source = record(source_slot);
    size_t cell_bytes = static_cast<size_t>(source.width) * source.height * 2;
    auto* cells = static_cast<uint8_t*>(memory_resize(nullptr, cell_bytes));
    auto* palette = static_cast<uint32_t*>(cells ? memory_resize(nullptr, palette_bytes) : nullptr);
    int32_t slot = palette ? take_slot() : 0;
    if (!slot) {
        memory_free(cells);
        memory_free(palette);
        return -1;
    }
    std::memcpy(cells, source.cells, cell_bytes);
    std::memcpy(palette, source.palette, palette_bytes);
    text_page& copy = record(slot);
    copy = source;
    copy.cells = cells;
    copy.palette = palette;
    copy.is_video_page = false;
    copy.owns_cells = true;
    return -slot;
}

void copy_page(int32_t source, int32_t destination) {
    if (pending_error) return;
    int32_t from = resolve(source, error_illegal_function_call);
    int32_t to = from ? resolve(destination, error_illegal_function_call) : 0;
    if (!to || from == to) return;
    const text_page& a = record(from);
    text_page& b = record(to);
    if (a.width != b.width || a.height != b.height) {
        rt_error(error_illegal_function_call);
        return;
    }
    store_cell_bytes(b.cells, a.cells, static_cast<size_t>(a.width) * a.height * 2);
}

void free_page(int32_t handle) {
    if (pending_error) return;
    if (handle >= 0) {
        rt_error(error_illegal_function_call);
        return;
    }
    int32_t slot = resolve(handle, error_invalid_handle);
    if (!slot) return;
    text_page& page = record(slot);
    if (page.is_video_page) {
        rt_error(error_illegal_function_call);
        return;
    }
    if (write_slot == slot) write_slot = display_slot;
    if (read_slot == slot) read_slot = display_slot;
    if (page.owns_cells) memory_free(page.cells);
    memory_free(page.palette);
    release_slot(slot);
}

void select_write_page(int32_t reference) {
    if (pending_error) return;
    if (int32_t slot = resolve(reference, error_invalid_handle)) write_slot = slot;
}

void select_read_page(int32_t reference) {
    if (pending_error) return;
    if (int32_t slot = resolve(reference, error_invalid_handle)) read_slot = slot;
}

int32_t current_write_page() {
    return -write_slot;
}
int32_t current_read_page() {
    return -read_slot;
}
int32_t current_display_page() {
    return -display_slot;
}
text_page* write_page() {
    return &record(write_slot);
}

// A text page over the test's own cells and palette (80x25, spaces in grey on black,
// the VGA colours), the frame builder and slots it is drawn with, and the expected
// colour of a frame pixel worked out from the stored glyph rows.
#pragma once
#include "runtime/charset/glyph_data.h"
#include "runtime/screen/frame_builder.h"
#include "runtime/screen/glyph_forms.h"
#include "runtime/screen/text_page.h"

#include <cstdlib>
#include <cstring>
#include <memory>

struct display_test_page {
    uint8_t cells[80 * 25 * 2];
    uint32_t palette[256] = {};
    text_page page;
    std::unique_ptr<frame_builder> builder = std::make_unique<frame_builder>();
    std::unique_ptr<frame_slots> slots = std::make_unique<frame_slots>();

    display_test_page() {
        glyph_forms_init();
        for (size_t i = 0; i < sizeof cells; i += 2) {
            cells[i] = 32;
            cells[i + 1] = 7;
        }
        std::memcpy(palette, default_palette, 16 * sizeof(uint32_t));
        page.cells = cells;
        page.palette = palette;
    }

    // The runtime never gives frame memory back (memory_resize is realloc); a test
    // does, so that leak checking keeps its meaning.
    ~display_test_page() {
        std::free(builder->snapshot);
        std::free(builder->reading);
        for (frame_slot& slot : slots->slot) std::free(slot.pixels);
    }

    void put(int32_t column, int32_t row, uint8_t character, uint8_t attribute) {
        shared_store(cells[(row * 80 + column) * 2], character);
        shared_store(cells[(row * 80 + column) * 2 + 1], attribute);
    }

    // One building pass with the frame counter at `counter`.
    void build(uint64_t counter = 0) {
        builder->frame_counter.store(counter);
        build_frame(*builder, *slots, page);
    }

    // The newest finished frame, or null.
    frame_slot* frame() const {
        int32_t index = newest_finished_slot(*slots, -1);
        return index < 0 ? nullptr : &slots->slot[index];
    }

    uint32_t pixel(int32_t x, int32_t y) const { return frame()->pixels[y * 640 + x]; }

    // What a pixel shows with no cursor and the blink phase 0.
    uint32_t expected_pixel(int32_t x, int32_t y) const {
        const uint8_t* cell = cells + ((y / 16) * 80 + x / 8) * 2;
        bool ink = vga_8x16_glyph_rows[cell[0] * 16 + y % 16] & (0x80 >> (x % 8));
        return palette[ink ? cell[1] & 15 : (cell[1] >> 4) & 7];
    }

    // Pixels of the newest frame that differ from expected_pixel.
    int32_t pixels_off() const {
        int32_t off = 0;
        for (int32_t y = 0; y < 400; ++y)
            for (int32_t x = 0; x < 640; ++x) off += pixel(x, y) != expected_pixel(x, y);
        return off;
    }
};

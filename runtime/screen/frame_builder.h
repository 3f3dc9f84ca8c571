// The frame builder (update thread): draws the display page into a frame slot,
// redrawing only the cells that changed since the newest finished frame.
#pragma once
#include "runtime/screen/frame_slots.h"

#include <atomic>
#include <cstdint>

struct text_page;

// What the builder remembers between passes. Update thread only, but for the
// frame counter, which tests and probes may read.
struct frame_builder {
    uint8_t* snapshot = nullptr; // the page's cells as last drawn
    uint8_t* reading = nullptr;  // the page's cells as read in this pass
    int32_t columns = 0;         // geometry of the snapshot
    int32_t rows = 0;
    uint32_t palette[256] = {};  // the page palette as last drawn
    bool previous_valid = false; // the snapshot and the newest frame match
    int32_t blink_phase = 0;     // phases and cursor cell used last
    int32_t cursor_phase = 0;
    int32_t cursor_column = -1; // 0-based
    int32_t cursor_row = -1;
    // Increased on every second pass of the update thread; bit 3 is both the blink
    // and the cursor phase, so each changes every 8 counts.
    std::atomic<uint64_t> frame_counter{0};
};

// One building pass over `page`: takes a slot, and when anything shown changed
// draws a frame into it and makes it ready. Alerts when no slot is available or
// no earlier frame can be found.
void build_frame(frame_builder& builder, frame_slots& slots, const text_page& page);

// The pixel rows of the 16-row cell that the cursor covers for a start and end
// scan line: `first` to `last`, none when first > last.
struct cursor_span {
    int32_t first;
    int32_t last;
};
cursor_span cursor_rows(uint8_t start_line, uint8_t end_line);

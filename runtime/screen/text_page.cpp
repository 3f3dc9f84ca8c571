// The text screen (placeholder until the text page lands: only start-up's pages).
#include "runtime/screen/text_page.h"

#include <cstring>

const uint32_t default_palette[256] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
    0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
    0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {
uint8_t video_memory[65536];
uint32_t page0_palette[256];
text_page page0;
} // namespace

void screen_setup() {
    for (size_t i = 0; i < sizeof video_memory; i += 2) {
        video_memory[i] = 32;
        video_memory[i + 1] = 7;
    }
    std::memcpy(page0_palette, default_palette, 16 * sizeof(uint32_t));
    page0.cells = video_memory;
    page0.palette = page0_palette;
    page0.is_video_page = true;
}

const text_page* displayed_page() { return &page0; }

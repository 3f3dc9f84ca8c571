// The VGA's default 256-colour palette: the sixteen text colours, a grey ramp, then
// 24 hues at three saturations in each of three intensities, and eight blacks.
#include "runtime/screen/text_page.h"

#include <array>

namespace {
constexpr uint32_t opaque(uint32_t r6, uint32_t g6, uint32_t b6) {
    // The VGA's colour registers hold six bits per channel.
    return 0xFF000000u | (r6 * 255 / 63) << 16 | (g6 * 255 / 63) << 8 | (b6 * 255 / 63);
}

// One block of 24 hues running blue, magenta, red, yellow, green, cyan and back to
// blue, with the channel levels low, three steps between, high.
constexpr void add_hues(std::array<uint32_t, 256>& table, int first, const uint32_t (&v)[5]) {
    const uint32_t lo = v[0], hi = v[4];
    for (int i = 0; i < 4; ++i) {
        table[first + i] = opaque(v[i], lo, hi);          // blue to magenta
        table[first + 4 + i] = opaque(hi, lo, v[4 - i]);  // magenta to red
        table[first + 8 + i] = opaque(hi, v[i], lo);      // red to yellow
        table[first + 12 + i] = opaque(v[4 - i], hi, lo); // yellow to green
        table[first + 16 + i] = opaque(lo, hi, v[i]);     // green to cyan
        table[first + 20 + i] = opaque(lo, v[4 - i], hi); // cyan to blue
    }
}

constexpr std::array<uint32_t, 256> make_default_palette() {
    std::array<uint32_t, 256> table{};
    const uint32_t text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                  {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                  {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) table[i] = opaque(text[i][0], text[i][1], text[i][2]);
    const uint32_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) table[16 + i] = opaque(greys[i], greys[i], greys[i]);
    const uint32_t levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                   {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                   {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    for (int block = 0; block < 9; ++block) add_hues(table, 32 + block * 24, levels[block]);
    for (int i = 248; i < 256; ++i) table[i] = opaque(0, 0, 0);
    return table;
}

constexpr std::array<uint32_t, 256> palette_table = make_default_palette();
static_assert(palette_table[1] == 0xFF0000AA && palette_table[6] == 0xFFAA5500 &&
              palette_table[15] == 0xFFFFFFFF);
} // namespace

// The table is kept as a plain array for the page code and the renderer; the
// entries are spelled out from the computed table in runs of 16.
#define QF_16(i)                                                                                   \
    palette_table[i], palette_table[i + 1], palette_table[i + 2], palette_table[i + 3],            \
        palette_table[i + 4], palette_table[i + 5], palette_table[i + 6], palette_table[i + 7],    \
        palette_table[i + 8], palette_table[i + 9], palette_table[i + 10], palette_table[i + 11],  \
        palette_table[i + 12], palette_table[i + 13], palette_table[i + 14], palette_table[i + 15]
const uint32_t default_palette[256] = {
    QF_16(0),   QF_16(16),  QF_16(32),  QF_16(48),  QF_16(64),  QF_16(80),  QF_16(96),  QF_16(112),
    QF_16(128), QF_16(144), QF_16(160), QF_16(176), QF_16(192), QF_16(208), QF_16(224), QF_16(240)};
#undef QF_16

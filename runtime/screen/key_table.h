// The key translation table: for every character code (rows 0-255) and every
// extended key (row 256 + scan code), the key-queue entry it gives with no modifier,
// Shift, Ctrl or Alt, by the PC keyboard conventions of the US layout.
#pragma once
#include <cstdint>
#include <optional>

struct key_row {
    int32_t key = 0;   // the key code the row stands for; 0 in empty rows
    int32_t scan = 0;  // set-1 scan code of the key; 0 = empty row
    int32_t none = 0;  // results: 0 = no entry; bits 8-15 set = (0, result / 256);
    int32_t shift = 0; // anything else = (result, scan)
    int32_t ctrl = 0;
    int32_t alt = 0;
};

constexpr int key_table_rows = 512;

// Test seam: the row for `index`; an empty row outside 0 to key_table_rows - 1.
const key_row& key_table_row(int index);

struct key_entry {
    uint8_t character;
    uint8_t scan;
};

// The queue entry of a press of `code` (0-65535) with the modifiers held; none when
// the combination gives nothing. Alt wins over Ctrl, Ctrl over Shift.
std::optional<key_entry> translate_key(int32_t code, bool shift, bool ctrl, bool alt);

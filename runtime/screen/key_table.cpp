// The key translation table, built at compile time from the US PC keyboard: which
// key carries each printable character, the few rules by which Ctrl and Alt change
// them, and the rows of the control, function and cursor keys.
#include "runtime/screen/key_table.h"

#include <array>
#include <string_view>

namespace {
using table = std::array<key_row, key_table_rows>;

// The characters of adjacent keys, on their own and with Shift, and the scan code of
// the first key; shifted characters share their key's scan code.
struct key_run {
    std::string_view plain;
    std::string_view shifted;
    int32_t first_scan;
};

constexpr key_run printable_runs[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},  {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E}, {"\\", "|", 0x2B},
    {"zxcvbnm,./", "ZXCVBNM<>?", 0x2C},
};

// Ctrl with a printable key: the PC's control codes, the same for both characters
// of the key. NUL (Ctrl+2) can only travel as the extended key 3.
constexpr int32_t ctrl_result(char plain) {
    if (plain >= 'a' && plain <= 'z') return plain - 'a' + 1;
    switch (plain) {
    case '[': return 0x1B;
    case '\\': return 0x1C;
    case ']': return 0x1D;
    case '6': return 0x1E;
    case '-': return 0x1F;
    case '2': return 0x0300;
    default: return 0;
    }
}

// Alt with a printable key gives its scan code as an extended key, except on the
// digit row (1 ... 0, minus, equals), whose Alt codes are 0x78 ... 0x83.
constexpr int32_t alt_result(int32_t scan) {
    constexpr int32_t digit_row_first = 0x02, digit_row_last = 0x0D;
    if (scan >= digit_row_first && scan <= digit_row_last)
        return (0x78 + scan - digit_row_first) * 256;
    return scan * 256;
}

constexpr key_row control_rows[] = {
    // key, scan, none, Shift, Ctrl, Alt
    {8, 0x0E, 8, 8, 0x7F, 0x0E00},   // Backspace
    {9, 0x0F, 9, 0x0F00, 0x9400, 0}, // Tab
    {13, 0x1C, 13, 13, 10, 0},       // Enter
    {27, 0x01, 27, 27, 27, 27},      // Escape
    {32, 0x39, 32, 32, 32, 32},      // Space
};

constexpr key_row extended_rows[] = {
    {0x8500, 0x57, 0x8500, 0x8500, 0x8900, 0x8B00}, // F11
    {0x8600, 0x58, 0x8600, 0x8600, 0x8A00, 0x8C00}, // F12
    {0x4700, 0x47, 0x4700, 0x4700, 0x7700, 0x9700}, // Home
    {0x4800, 0x48, 0x4800, 0x4800, 0x8D00, 0x9800}, // Up
    {0x4900, 0x49, 0x4900, 0x4900, 0x8400, 0x9900}, // Page Up
    {0x4B00, 0x4B, 0x4B00, 0x4B00, 0x7300, 0x9B00}, // Left
    {0x4D00, 0x4D, 0x4D00, 0x4D00, 0x7400, 0x9D00}, // Right
    {0x4F00, 0x4F, 0x4F00, 0x4F00, 0x7500, 0x9F00}, // End
    {0x5000, 0x50, 0x5000, 0x5000, 0x9100, 0xA000}, // Down
    {0x5100, 0x51, 0x5100, 0x5100, 0x7600, 0xA100}, // Page Down
    {0x5200, 0x52, 0x5200, 0x5200, 0x9200, 0xA200}, // Insert
    {0x5300, 0x53, 0x5300, 0x5300, 0x9300, 0xA300}, // Delete
};

constexpr int row_of(int32_t code) {
    return code < 256 ? code : 256 + code / 256;
}

constexpr void add_printable(table& rows, const key_run& run) {
    for (size_t i = 0; i < run.plain.size(); ++i) {
        int32_t scan = run.first_scan + static_cast<int32_t>(i);
        for (char c : {run.plain[i], run.shifted[i]})
            rows[row_of(c)] = {c, scan, c, c, ctrl_result(run.plain[i]), alt_result(scan)};
    }
}

// F1 ... F10 are ten keys in a row, and so are their codes with each modifier.
constexpr void add_function_keys(table& rows) {
    for (int32_t n = 0; n < 10; ++n) {
        int32_t code = (0x3B + n) * 256;
        rows[row_of(code)] = {
            code, 0x3B + n, code, (0x54 + n) * 256, (0x5E + n) * 256, (0x68 + n) * 256};
    }
}

constexpr table build_table() {
    table rows{};
    for (const key_run& run : printable_runs) add_printable(rows, run);
    for (const key_row& row : control_rows) rows[row_of(row.key)] = row;
    add_function_keys(rows);
    for (const key_row& row : extended_rows) rows[row_of(row.key)] = row;
    return rows;
}

constexpr table key_rows = build_table();

constexpr bool every_printable_has_a_key() {
    for (int c = 33; c <= 126; ++c)
        if (key_rows[c].scan == 0 || key_rows[c].none != c) return false;
    return true;
}

static_assert(key_rows.size() == 512 && row_of(0xFFFF) < key_table_rows,
              "every character and extended key code selects a row of the table");
static_assert(every_printable_has_a_key(), "a printable character has no key");
} // namespace

const key_row& key_table_row(int index) {
    static constexpr key_row outside{};
    return index >= 0 && index < key_table_rows ? key_rows[index] : outside;
}

std::optional<key_entry> translate_key(int32_t code, bool shift, bool ctrl, bool alt) {
    if (code < 0 || code > 0xFFFF) return std::nullopt;
    bool extended = code > 0xFF;
    const key_row& row = key_rows[row_of(code)];
    if (row.scan == 0) {
        if (extended) return key_entry{0, static_cast<uint8_t>(code / 256)};
        return key_entry{static_cast<uint8_t>(code), 0};
    }
    // Checked in this order so that the last modifier held wins.
    int32_t result = row.none;
    if (shift) result = row.shift;
    if (ctrl) result = row.ctrl;
    if (alt) result = row.alt;
    if (result == 0) return std::nullopt;
    if (result & 0xFF00) return key_entry{0, static_cast<uint8_t>(result / 256)};
    return key_entry{static_cast<uint8_t>(result), static_cast<uint8_t>(row.scan)};
}

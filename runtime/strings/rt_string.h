// String values: the rt_string descriptor, its storage areas and the temporary list
// that releases the intermediate strings of a statement when the statement ends.
// Program thread only (and the window thread at start-up, before it exists).
#pragma once
#include <cstdint>
#include <string_view>

struct rt_string {
    uint8_t* text = nullptr; // not NUL-terminated; any byte may occur
    int32_t length = 0;      // never negative
    uint8_t in_low_area = 0;
    uint16_t* low_area_entry = nullptr; // {length, offset} of a string with a slot in the low area
    uint16_t low_area_entry_offset = 0;
    int32_t area_index = 0;   // slot in heap_list or low_list
    uint8_t temporary = 0;    // the next consumer may release or reuse it
    int32_t temp_index = 0;   // slot in temp_list; 0 = not listed
    uint8_t fixed_length = 0; // text is memory owned by a variable; length never changes
    uint8_t read_only = 0;    // text is constant data: never written, moved or freed
};

// Permanent shared strings: length 0, and one blank.
extern rt_string* empty_string;
extern rt_string* blank_string;

// Prepares descriptors, areas and lists, then empty_string and blank_string.
void string_pool_init();

// A heap string of `length` undefined bytes; listed as temporary when asked.
// A length beyond 2^31 - 1 is critical error 512.
rt_string* string_new(int64_t length, bool temporary);

// A read-only temporary string over constant bytes (not copied).
rt_string* string_from_bytes(const void* bytes, int64_t length);

// A fixed-length string over caller-owned memory of `length` bytes.
rt_string* string_over_memory(void* memory, int32_t length, bool temporary);

// A string in the low area (start-up only).
rt_string* string_new_low(int32_t length, bool temporary);

// Gives `destination` the value of `source` (releasing a temporary source) and
// returns `destination`. Fixed-length destinations are cut or padded with blanks.
rt_string* string_assign(rt_string* destination, rt_string* source);

// `first` followed by `second`, consuming temporaries; an empty operand returns the
// other operand itself.
rt_string* string_concat(rt_string* first, rt_string* second);

// The string is dead: its bytes and its descriptor are reclaimed.
void string_release(rt_string* s);

// The top of the temporary list. Only the pool changes it; it is visible here so
// that the checks below cost a comparison.
extern int32_t temp_list_top;

// The current top of the temporary list, to be kept as a routine's base.
inline int32_t temp_mark() {
    return temp_list_top;
}

// Releases every temporary listed at or above `base`; returns `pass_value`.
int32_t temp_cleanup(int32_t base, int32_t pass_value);

// Whether temp_cleanup(base, ...) would release anything: most statements leave no
// temporary behind, and the end of each statement asks this first.
inline bool temporaries_above(int32_t base) {
    return temp_list_top > base;
}

// Appends `count` bytes to `destination`: the same value as assigning to it the
// concatenation of itself and those bytes, made in place when the destination owns
// enough room behind its bytes (a heap string followed by spare bytes), so that a
// line that gains a character per statement does not make a string per statement.
// The bytes must not lie in the destination's own storage.
rt_string* string_append(rt_string* destination, const void* bytes, int32_t count);

// Moves live heap strings down over gaps, growing the heap when `request` more bytes
// would not fit comfortably.
void heap_compact(int64_t request);

// Whether `s` may be narrowed or changed in place by the operation consuming it.
inline bool is_consumable(const rt_string* s) {
    return s->temporary && !s->fixed_length && !s->read_only && !s->in_low_area;
}

inline std::string_view view_of(const rt_string* s) {
    return {reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length)};
}

// A descriptor over bytes that the caller keeps alive, for an operation that only
// reads its argument (printing, comparing): never listed, never released, so it costs
// nothing from the pool.
inline rt_string string_view_descriptor(const void* bytes, int32_t length) {
    rt_string s;
    s.text = static_cast<uint8_t*>(const_cast<void*>(bytes));
    s.length = length;
    s.read_only = 1;
    return s;
}

// A read-only temporary over a literal.
inline rt_string* literal(std::string_view text) {
    return string_from_bytes(text.data(), static_cast<int64_t>(text.size()));
}

// A look at the pool's bookkeeping, for tests and diagnostics.
struct string_pool_info {
    const uint8_t* heap_base;
    int64_t heap_size;
    int64_t heap_used;
    int32_t heap_count; // slots in use in heap_list, holes included
    int32_t heap_live;
    int32_t temp_top;
    int32_t low_count;
    int64_t low_used;
    int64_t low_top;
    int64_t free_descriptors;
};
string_pool_info string_pool_inspect();

// String storage: descriptors in blocks with a free stack, the string heap filled
// bottom-up with 32 spare bytes behind each new string, the low area, the area
// lists and the temporary list, and the value operations built on them.
#include "runtime/strings/rt_string.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/memory.h"
#include "runtime/core/rt_error.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Keeps string bytes in two areas, a growing heap and a fixed 64 KB low area, and hands out
// descriptors whose addresses stay put while the bytes move. Each area has a list of its strings
// in address order; compaction, growth in place and the fill mark all depend on that order.
// Intermediate results also sit on a temporary list, which temp_cleanup empties down to a mark.
// Assignment takes over a temporary's bytes where it can and copies otherwise. string_pool_init
// must run first, and a raw text pointer must be read again after a call that may compact.
rt_string* empty_string = nullptr;
rt_string* blank_string = nullptr;
// Starts at 1 because temp_index 0 means "not listed", so slot 0 can never be given to a string.
int32_t temp_list_top = 1;

namespace {
// A dead slot of heap_list, low_list or temp_list. Slot 0 of temp_list is a sentinel
// that is never released, so the same marker can serve there.
rt_string* const dead_slot = nullptr;

constexpr int32_t descriptors_per_block = 65536;
constexpr int64_t spare_bytes = 32;
constexpr int32_t first_list_capacity = 65535; // room for one slot more
constexpr int64_t low_area_size = 65536;
// Strings start behind these bytes; low_area_compact puts its cursor back here, so they are never
// handed out.
constexpr int64_t low_area_reserved = 256;

// ---- descriptors

rt_string* descriptor_block = nullptr;
// Counts within the current block only. Earlier blocks are neither moved nor freed, since
// descriptors in them may still be in use.
int32_t descriptors_used = descriptors_per_block; // forces a block at the first take
rt_string** free_stack = nullptr;
int64_t free_top = 0;
int64_t free_capacity = 0;

// Recycled descriptors go first and are reset, or they would keep the flags and list slots of
// their last string. Fresh ones need no reset: the block is zeroed, and zero or null is the
// default of each field.
rt_string* take_descriptor() {
    if (free_top > 0) {
        rt_string* s = free_stack[--free_top];
        *s = rt_string{};
        return s;
    }
    if (descriptors_used == descriptors_per_block) {
        auto* block = static_cast<rt_string*>(
            memory_zero_alloc(sizeof(rt_string) * static_cast<size_t>(descriptors_per_block)));
        if (!block) rt_error(error_descriptors_out_of_memory);
        descriptor_block = block;
        descriptors_used = 0;
    }
    return &descriptor_block[descriptors_used++];
}

// The caller must already have removed the string from its area list and the temporary list,
// because the next take_descriptor may give the same address to another string.
void recycle_descriptor(rt_string* s) {
    if (free_top == free_capacity) {
        int64_t capacity = free_capacity ? free_capacity * 2 : descriptors_per_block;
        void* grown = memory_resize(free_stack, sizeof(rt_string*) * static_cast<size_t>(capacity));
        if (!grown) rt_error(error_descriptors_out_of_memory);
        free_stack = static_cast<rt_string**>(grown);
        free_capacity = capacity;
    }
    free_stack[free_top++] = s;
}

// ---- areas: the string heap and the low area, each with its list

struct string_area {
    uint8_t* base = nullptr;
    int64_t size = 0;  // heap: block size; low area: 65,536
    // The heap's limit follows its size. The low area's limit sinks by 4 with each entry taken
    // from its top, so strings and entries grow towards each other.
    int64_t limit = 0; // end of the string space: heap size, or low_top
    int64_t used = 0;  // fill mark
    rt_string** list = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t grow_error = 0; // critical number when the list cannot grow
};

string_area heap;
string_area low;

// Only in_low_area decides, so a read-only or fixed-length string outside the low area maps to the
// heap. relocate relies on this to give a read-only destination heap bytes.
string_area& area_of(const rt_string* s) {
    return s->in_low_area ? low : heap;
}

// Only these strings own a slot in an area list. For the others area_index is meaningless and must
// not be used to index a list.
bool lives_in_area(const rt_string* s) {
    return !s->fixed_length && !s->read_only;
}

void allocate_list(string_area& area, int32_t error) {
    area.capacity = first_list_capacity;
    area.grow_error = error;
    area.list = static_cast<rt_string**>(
        memory_zero_alloc(sizeof(rt_string*) * (static_cast<size_t>(area.capacity) + 1)));
    if (!area.list) rt_error(error);
}

// Removes the dead slots, keeping order, and doubles the list when it stays at least
// half full.
void tidy_list(string_area& area) {
    // Survivors are renumbered as they slide down, since area_index must keep naming the string's
    // own slot.
    int32_t kept = 0;
    for (int32_t i = 0; i < area.count; ++i) {
        rt_string* s = area.list[i];
        if (s == dead_slot) continue;
        s->area_index = kept;
        area.list[kept++] = s;
    }
    area.count = kept;
    // With capacity 65535 the threshold is 32767: fewer survivors leave enough free slots, while
    // 32767 or more double the capacity to 131070.
    if (kept < area.capacity / 2) return;
    int64_t capacity = static_cast<int64_t>(area.capacity) * 2;
    if (capacity > INT32_MAX - 1) rt_error(area.grow_error);
    void* grown = memory_resize(area.list, sizeof(rt_string*) * static_cast<size_t>(capacity + 1));
    if (!grown) rt_error(area.grow_error);
    area.list = static_cast<rt_string**>(grown);
    area.capacity = static_cast<int32_t>(capacity);
}

void append_to_area(string_area& area, rt_string* s) {
    // The list has capacity + 1 slots, so index `capacity` is still valid and tidying waits until
    // count passes it. Tidying changes count, so the new index is taken afterwards.
    if (area.count > area.capacity) tidy_list(area);
    s->area_index = area.count;
    area.list[area.count++] = s;
}

// Must follow each change of text or length of a string with an entry. Both values are 16 bits
// wide, enough for offsets in a 65536-byte area.
void write_low_entry(rt_string* s) {
    if (!s->low_area_entry) return;
    s->low_area_entry[0] = static_cast<uint16_t>(s->length);
    s->low_area_entry[1] = static_cast<uint16_t>(s->text - low.base);
}

// ---- temporary list

rt_string** temp_list = nullptr;
int32_t& temp_top = temp_list_top;
int32_t temp_capacity = 0;

// Dead slots in the middle are not squeezed out here as tidy_list does: callers hold positions in
// this list as marks, and moving entries would make those marks wrong.
void list_temporary(rt_string* s) {
    if (temp_top > temp_capacity) {
        int64_t capacity = static_cast<int64_t>(temp_capacity) * 2;
        if (capacity > INT32_MAX - 1) rt_error(error_temp_list_out_of_memory);
        void* grown =
            memory_resize(temp_list, sizeof(rt_string*) * static_cast<size_t>(capacity + 1));
        if (!grown) rt_error(error_temp_list_out_of_memory);
        temp_list = static_cast<rt_string**>(grown);
        temp_capacity = static_cast<int32_t>(capacity);
    }
    s->temp_index = temp_top;
    temp_list[temp_top++] = s;
    s->temporary = 1;
}

void drop_dead_temporaries() {
    while (temp_top > 1 && temp_list[temp_top - 1] == dead_slot) --temp_top;
}

// ---- compaction

void low_area_compact(int64_t request) {
    // Strings are packed without gaps, in list order. As that is address order, the cursor never
    // passes a string not yet moved, and memmove copes with a move shorter than the string.
    int64_t cursor = low_area_reserved;
    for (int32_t i = 0; i < low.count; ++i) {
        rt_string* s = low.list[i];
        if (s == dead_slot) continue;
        if (s->text != low.base + cursor) {
            std::memmove(low.base + cursor, s->text, static_cast<size_t>(s->length));
            s->text = low.base + cursor;
            write_low_entry(s);
        }
        cursor += s->length;
    }
    low.used = cursor;
    if (low.used + request > low.limit) rt_error(error_low_area_out_of_memory);
}

void compact_area(string_area& area, int64_t request) {
    if (&area == &heap)
        heap_compact(request);
    else
        low_area_compact(request);
}

int32_t checked_length(int64_t length) {
    // Sizes are computed in 64 bits; a string longer than a length field can hold
    // is out of memory, not an overflow.
    if (length < 0) return 0;
    if (length > INT32_MAX) rt_error(error_string_heap_out_of_memory);
    return static_cast<int32_t>(length);
}

// The low-area entry of a string that keeps one: taken top-down from the end.
void give_low_entry(rt_string* s, int32_t error) {
    // An entry is two 16-bit words. The first one starts at 65528 - 4 = 65524, the next at 65520.
    // Releasing a string does not give its entry back.
    low.limit -= 4;
    if (low.limit < low.used) rt_error(error);
    s->low_area_entry = reinterpret_cast<uint16_t*>(low.base + low.limit);
    s->low_area_entry_offset = static_cast<uint16_t>(low.limit);
    write_low_entry(s);
}

// ---- assignment helpers

// A temporary source that lives in the destination's area hands its bytes over.
rt_string* take_over(rt_string* destination, rt_string* source) {
    string_area& area = area_of(destination);
    area.list[destination->area_index] = dead_slot;
    area.list[source->area_index] = destination;
    destination->area_index = source->area_index;
    temp_list[source->temp_index] = dead_slot;
    if (source->temp_index == temp_top - 1) --temp_top;
    destination->text = source->text;
    destination->length = source->length;
    recycle_descriptor(source);
    write_low_entry(destination);
    return destination;
}

void relocate(rt_string* destination, rt_string* source) {
    string_area& area = area_of(destination);
    // Must be asked before read_only is cleared: a read-only destination has no slot, and its
    // area_index of 0 would kill another string's slot.
    if (lives_in_area(destination)) area.list[destination->area_index] = dead_slot;
    destination->read_only = 0;
    // The destination's slot is already dead, so compaction may overwrite its old bytes. The
    // source's text is read only after this, as compaction may have moved it.
    if (source->length + area.used > area.limit) compact_area(area, source->length);
    append_to_area(area, destination);
    destination->text = area.base + area.used;
    area.used += source->length;
    std::memcpy(destination->text, source->text, static_cast<size_t>(source->length));
    destination->length = source->length;
}

// For a destination with no live string behind it, so its end becomes the fill mark. When the area
// is too short it moves instead, which may compact or grow the heap.
void grow_last(rt_string* destination, rt_string* source) {
    string_area& area = area_of(destination);
    if (destination->text + source->length > area.base + area.limit) {
        relocate(destination, source);
        return;
    }
    std::memmove(destination->text, source->text, static_cast<size_t>(source->length));
    destination->length = source->length;
    area.used = destination->text + destination->length - area.base;
}

// A source longer than the destination: grow in place when nothing live follows
// close enough, otherwise move the destination to the end of its area.
void assign_longer(rt_string* destination, rt_string* source) {
    string_area& area = area_of(destination);
    if (!lives_in_area(destination)) {
        relocate(destination, source);
        return;
    }
    if (destination->area_index == area.count - 1) {
        grow_last(destination, source);
        return;
    }
    bool skip_source = source->temporary && lives_in_area(source) && &area_of(source) == &area;
    // The first live string behind the destination settles the matter, since the list is in
    // address order. With the destination at offset 100 and that neighbour at 140, 40 bytes still
    // fit in place and 41 force a move.
    for (int32_t i = destination->area_index + 1; i < area.count; ++i) {
        rt_string* next = area.list[i];
        if (next == dead_slot || (skip_source && next == source)) continue;
        if (next->text < destination->text + source->length) {
            relocate(destination, source);
            return;
        }
        std::memmove(destination->text, source->text, static_cast<size_t>(source->length));
        destination->length = source->length;
        return;
    }
    // Only dead slots (or the source itself) follow: the destination becomes the last.
    area.count = destination->area_index + 1;
    grow_last(destination, source);
}
} // namespace

// ---- public operations

void string_pool_init() {
    // A repeated call does nothing; empty_string is set only after both areas and the temporary
    // list exist.
    if (empty_string) return;
    heap.size = heap.limit = 1048576;
    heap.base = static_cast<uint8_t*>(memory_resize(nullptr, static_cast<size_t>(heap.size)));
    if (!heap.base) rt_error(error_string_heap_out_of_memory);
    allocate_list(heap, error_heap_list_out_of_memory);
    low.size = low_area_size;
    low.base = static_cast<uint8_t*>(memory_zero_alloc(static_cast<size_t>(low.size)));
    if (!low.base) rt_error(error_low_area_out_of_memory);
    low.used = low_area_reserved;
    low.limit = low_area_size - 8;
    allocate_list(low, error_low_list_out_of_memory);
    temp_capacity = first_list_capacity;
    temp_list = static_cast<rt_string**>(
        memory_zero_alloc(sizeof(rt_string*) * (static_cast<size_t>(temp_capacity) + 1)));
    if (!temp_list) rt_error(error_temp_list_out_of_memory);
    temp_top = 1;
    // Having no length, this string shares its start with the next: both lie at offset 256, and
    // the fill mark ends at 257.
    empty_string = string_new_low(0, false);
    blank_string = string_new_low(1, false);
    blank_string->text[0] = ' ';
}

// The heap may be compacted or moved here, so text pointers read before the call are stale
// afterwards; descriptors stay valid. In an empty heap a 10-byte string starts at 0 and the fill
// mark goes to 42, leaving 32 bytes into which string_append can grow it.
rt_string* string_new(int64_t length, bool temporary) {
    int32_t n = checked_length(length);
    if (n + heap.used + spare_bytes > heap.size) heap_compact(n + spare_bytes);
    rt_string* s = take_descriptor();
    s->length = n;
    s->text = heap.base + heap.used;
    heap.used += n + spare_bytes;
    append_to_area(heap, s);
    if (temporary) list_temporary(s);
    return s;
}

// The bytes stay where they are and must outlive the string. It gets no area slot, so its release
// only returns the descriptor.
rt_string* string_from_bytes(const void* bytes, int64_t length) {
    rt_string* s = take_descriptor();
    s->text = static_cast<uint8_t*>(const_cast<void*>(bytes));
    s->length = checked_length(length);
    s->read_only = 1;
    list_temporary(s);
    return s;
}

// The memory remains the caller's and is not freed on release. A lasting string whose memory lies
// in the low area also gets an entry there; a temporary one does not.
rt_string* string_over_memory(void* memory, int32_t length, bool temporary) {
    rt_string* s = take_descriptor();
    s->text = static_cast<uint8_t*>(memory);
    s->length = std::max(length, 0);
    s->fixed_length = 1;
    auto* bytes = static_cast<uint8_t*>(memory);
    if (temporary)
        list_temporary(s);
    else if (bytes >= low.base && bytes < low.base + low.size)
        give_low_entry(s, error_memory_entry_out_of_memory);
    return s;
}

rt_string* string_new_low(int32_t length, bool temporary) {
    length = std::max(length, 0);
    // Low strings get no spare bytes. This test covers only the text; the four bytes of an entry
    // are checked separately in give_low_entry.
    if (length + low.used > low.limit) low_area_compact(length);
    rt_string* s = take_descriptor();
    s->in_low_area = 1;
    s->length = length;
    s->text = low.base + low.used;
    low.used += length;
    append_to_area(low, s);
    if (temporary)
        list_temporary(s);
    else
        give_low_entry(s, error_low_entry_out_of_memory);
    return s;
}

void heap_compact(int64_t request) {
    uint8_t* cursor = heap.base;
    bool any_live = false;
    for (int32_t i = 0; i < heap.count; ++i) {
        rt_string* s = heap.list[i];
        if (s == dead_slot) continue;
        any_live = true;
        // Gaps of up to 32 bytes stay: a string that just grew in place is not
        // moved back and forth.
        if (s->text > cursor + spare_bytes) {
            std::memmove(cursor, s->text, static_cast<size_t>(s->length));
            s->text = cursor;
        }
        cursor = s->text + s->length;
    }
    if (heap.count > 0) heap.used = any_live ? cursor - heap.base : 0;
    // The heap is left alone only if the request, twice the live bytes and the spare fit. At the
    // first size of 1048576 and a request of 42, 500000 used bytes pass (1000074), while 600000
    // make it grow to 2097194.
    if (request + 2 * heap.used + spare_bytes < heap.size) return;
    int64_t size = request + 2 * heap.size;
    auto* grown = static_cast<uint8_t*>(memory_resize(heap.base, static_cast<size_t>(size)));
    if (!grown) rt_error(error_string_heap_out_of_memory);
    for (int32_t i = 0; i < heap.count; ++i)
        if (heap.list[i] != dead_slot)
            heap.list[i]->text = grown + (heap.list[i]->text - heap.base);
    heap.base = grown;
    heap.size = heap.limit = size;
}

// Picks the cheapest way that keeps the destination's descriptor: fill fixed memory, take over a
// temporary of the same area, overwrite in place, or find more room. A temporary source is gone
// afterwards, whichever way was taken.
rt_string* string_assign(rt_string* destination, rt_string* source) {
    if (destination == source) return destination;
    if (destination->fixed_length) {
        // A destination of length 5 turns "abc" into "abc" and two blanks, and cuts "abcdefg" to
        // "abcde".
        int32_t copied = std::min(destination->length, source->length);
        std::memmove(destination->text, source->text, static_cast<size_t>(copied));
        std::memset(destination->text + copied, ' ',
                    static_cast<size_t>(destination->length - copied));
    } else if (source->temporary && lives_in_area(source) && lives_in_area(destination) &&
               source->in_low_area == destination->in_low_area) {
        // Returns directly, because take_over has already recycled the source and written the
        // entry; the release below would be a second one.
        return take_over(destination, source);
    } else if (source->length <= destination->length && !destination->read_only) {
        std::memmove(destination->text, source->text, static_cast<size_t>(source->length));
        destination->length = source->length;
    } else {
        assign_longer(destination, source);
    }
    if (source->temporary) string_release(source);
    write_low_entry(destination);
    return destination;
}

// The result may be an operand itself and so need not be temporary. An empty temporary operand is
// not released here but stays listed until temp_cleanup.
rt_string* string_concat(rt_string* first, rt_string* second) {
    if (second->length == 0) return first;
    if (first->length == 0) return second;
    // The sum is made in 64 bits so that string_new sees an excessive length rather than a wrapped
    // one. Operand texts are read only after this call, which may move them.
    rt_string* joined = string_new(static_cast<int64_t>(first->length) + second->length, true);
    std::memcpy(joined->text, first->text, static_cast<size_t>(first->length));
    std::memcpy(joined->text + first->length, second->text, static_cast<size_t>(second->length));
    if (first->temporary) string_release(first);
    // Joining a string to itself must release it once, not twice.
    if (second->temporary && second != first) string_release(second);
    return joined;
}

namespace {
// How far `s` may grow in place: up to the next live string of its area (a few slots
// are looked at), or up to the heap's end when none follows. -1 when unknown.
int64_t room_behind(const rt_string* s) {
    constexpr int32_t slots_looked_at = 8;
    int32_t last = std::min(heap.count, s->area_index + 1 + slots_looked_at);
    for (int32_t i = s->area_index + 1; i < last; ++i)
        if (heap.list[i] != dead_slot) return heap.list[i]->text - s->text;
    // More slots follow than were looked at, all dead so far. The -1 is below any length, so
    // string_append takes its general path.
    if (last < heap.count) return -1;
    // Like the distance above, this counts from the start of the text, so callers compare it with
    // the whole new length, not with the bytes added.
    return heap.base + heap.limit - s->text;
}
} // namespace

rt_string* string_append(rt_string* destination, const void* bytes, int32_t count) {
    bool in_heap = lives_in_area(destination) && !destination->in_low_area &&
                   !destination->temporary && destination->area_index < heap.count &&
                   heap.list[destination->area_index] == destination;
    int64_t length = static_cast<int64_t>(destination->length) + count;
    // The room is asked last, as it is meaningful only for a string in the heap list. On the
    // general path a count of zero or less makes an empty string, so the destination comes back
    // unchanged. Otherwise a heap destination usually takes over the joined string with its spare
    // bytes, so that following short appends can go in place.
    if (count <= 0 || !in_heap || length > INT32_MAX || room_behind(destination) < length)
        return string_assign(destination,
                             string_concat(destination, string_from_bytes(bytes, count)));
    std::memcpy(destination->text + destination->length, bytes, static_cast<size_t>(count));
    destination->length = static_cast<int32_t>(length);
    // Only dead strings may lie under the new bytes; the fill mark must stay behind.
    heap.used = std::max(heap.used, destination->text + length - heap.base);
    return destination;
}

// Takes the string off the temporary list first, then off its area, and recycles the descriptor
// last, since its fields are needed until then.
void string_release(rt_string* s) {
    if (s->temp_index != 0) {
        temp_list[s->temp_index] = dead_slot;
        s->temp_index = 0;
        drop_dead_temporaries();
    }
    if (!lives_in_area(s)) {
        recycle_descriptor(s);
        return;
    }
    string_area& area = area_of(s);
    // A slot past the end was cut off the list when another string grew over it.
    if (s->area_index < area.count) area.list[s->area_index] = dead_slot;
    // The low fill mark is not lowered here; those bytes come back only when low_area_compact
    // runs.
    if (s->in_low_area) {
        if (s->area_index == area.count - 1) --area.count;
    } else {
        while (area.count > 0 && area.list[area.count - 1] == dead_slot) --area.count;
        if (area.count > 0) {
            rt_string* last = area.list[area.count - 1];
            // Space behind the last live string is free again at once, except its spare bytes: a
            // last string at offset 100 with length 10 puts the mark at 142.
            area.used = std::min(last->text + last->length - area.base + spare_bytes, area.size);
        } else {
            area.used = 0;
        }
    }
    recycle_descriptor(s);
}

// Releases newest first, so heap strings made last tend to free the heap's end straight away. The
// base must be at least 1, as temp_mark gives it, to keep slot 0 out of use.
int32_t temp_cleanup(int32_t base, int32_t pass_value) {
    while (temp_top > base) {
        --temp_top;
        rt_string* s = temp_list[temp_top];
        // Slots are dead where a string was released or taken over earlier. The release may lower
        // the top further, past dead slots below.
        if (s != dead_slot) string_release(s);
    }
    return pass_value;
}

string_pool_info string_pool_inspect() {
    string_pool_info info{};
    info.heap_base = heap.base;
    info.heap_size = heap.size;
    info.heap_used = heap.used;
    info.heap_count = heap.count;
    for (int32_t i = 0; i < heap.count; ++i) info.heap_live += heap.list[i] != dead_slot;
    info.temp_top = temp_top;
    info.low_count = low.count;
    info.low_used = low.used;
    info.low_top = low.limit;
    // Counts recycled descriptors only, not the unused rest of the current block.
    info.free_descriptors = free_top;
    return info;
}

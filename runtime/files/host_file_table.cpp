// The slot table: records and system handles handed out from a free-slot stack that
// is always as long as the table, so that freeing a slot never needs memory.
// Program thread only.
#include "runtime/files/host_file_table.h"

#include "runtime/frame/host_memory.h"

#include <climits>

host_slot_table host_slots;

namespace {
host_file*& records = host_slots.records;
os_handle*& handles = host_slots.handles;
int32_t& slot_count = host_slots.count;
int32_t* free_slots = nullptr;
int32_t free_top = 0;
int64_t next_serial = 1;
void (*unbind_number)(int32_t file_number) = nullptr;

template <typename T>
bool grow_by_one(T*& array, int32_t count) {
    void* grown = host_resize(array, sizeof(T) * (static_cast<size_t>(count) + 1));
    if (!grown) return false;
    array = static_cast<T*>(grown);
    return true;
}

// The table grows by exactly one slot: slots are reused, so it stays as small as the
// most files ever open at once.
bool grow_table() {
    if (slot_count == INT32_MAX) return false;
    if (!grow_by_one(records, slot_count) || !grow_by_one(handles, slot_count) ||
        !grow_by_one(free_slots, slot_count))
        return false;
    ++slot_count;
    return true;
}
} // namespace

int32_t host_allocate() {
    int32_t slot;
    if (free_top > 0) {
        slot = free_slots[--free_top];
    } else {
        if (!grow_table()) return host_io_fault;
        slot = slot_count - 1;
    }
    records[slot] = host_file{};
    handles[slot] = no_os_handle; // not 0, which is a real descriptor
    records[slot].serial = next_serial++;
    return slot;
}

void host_set_unbind(void (*unbind)(int32_t file_number)) {
    unbind_number = unbind;
}

void host_free_slot(int32_t slot) {
    host_file& f = records[slot];
    f.in_use = 0;
    if (f.file_number != 0 && unbind_number) unbind_number(f.file_number);
    f.file_number = 0;
    free_slots[free_top++] = slot;
}

os_handle host_handle(int32_t slot) {
    return handles[slot];
}

void host_set_handle(int32_t slot, os_handle handle) {
    handles[slot] = handle;
}

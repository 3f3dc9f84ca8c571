// Inside the host file layer: the slot records and the table that holds them with
// their system handles. It knows nothing of the system calls or of the memory that
// caches them (host_file_cache.h). Included by the file layer's own sources only, and
// by its tests. Program thread only.
#pragma once
#include "runtime/files/host_file.h"
#include "runtime/files/host_file_os.h"
#include "runtime/strings/rt_string.h"

#include <cstdint>

// How an open file number is used (file channels). The host layer zeroes these when
// it hands out a slot and frees the buffers when it closes it.
struct file_channel {
    uint8_t mode = 0;                 // 1 random, 2 binary, 3 input, 4 output (append too)
    int64_t record_length = 0;        // random mode
    uint8_t* record_buffer = nullptr; // random mode: one record
    rt_string** field_list = nullptr; // random mode: strings mapped onto the record
    int32_t field_count = 0;
    int64_t column = 0; // print column, 1 at the start of a line
};

struct host_file {
    int64_t serial = 0; // stamped at every hand-out; tells one open of a slot from the next
    uint8_t in_use = 0;
    uint8_t can_read = 0;
    uint8_t can_write = 0;
    uint8_t deny_read = 0;   // advisory (see the lock bits)
    uint8_t deny_write = 0;  // advisory
    int64_t position = 0;    // where the next transfer happens
    uint8_t at_end = 0;      // a read came up short, or the end-of-file byte was met
    int32_t file_number = 0; // bound file number, 0 when none
    file_channel channel;
};

// A fresh zeroed slot with a new serial (not yet in use), or host_io_fault when the
// table cannot grow.
int32_t host_allocate();

// The table itself. Its records are read on every byte a channel reads, so the two
// look-ups below are inline; only host_file_table.cpp changes the table.
struct host_slot_table {
    host_file* records = nullptr;
    os_handle* handles = nullptr; // the operating-system file of each slot
    int32_t count = 0;
    int64_t last_read_count = 0; // bytes delivered by the most recent read
};
extern host_slot_table host_slots;

inline bool host_is_open(int32_t slot) {
    return slot >= 0 && slot < host_slots.count && host_slots.records[slot].in_use;
}

// The record of a slot index below the slot count. Valid until the next open.
inline host_file& host_record(int32_t slot) {
    return host_slots.records[slot];
}

// The layer that binds file numbers to slots: `unbind` is called with a slot's bound
// number whenever the slot is freed (closed, released or a failed open), so that the
// number is free again. The host layer itself knows nothing of file numbers.
void host_set_unbind(void (*unbind)(int32_t file_number));

// A slot index at or above the count is never open.
inline int32_t host_slot_count() {
    return host_slots.count;
}

// The operating-system file of a slot, no_os_handle when none; set by the open.
os_handle host_handle(int32_t slot);
void host_set_handle(int32_t slot, os_handle handle);

// Frees a slot whether or not its open completed; unbinds its number. The caller
// tells the cache (cache_closed).
void host_free_slot(int32_t slot);

// The slot table under the host file layer: the result codes every host operation
// answers with, the open's access, lock and disposition words, the slot records,
// and the slots themselves with their system handles. It knows nothing of the
// system calls or of the memory that caches them. Program thread only.
#pragma once
#include "runtime/strings/rt_string.h"

#include <cstdint>

// Result codes.
constexpr int32_t host_ok = 0;
constexpr int32_t host_short_write = -1;        // a write moved fewer bytes than asked
constexpr int32_t host_not_open = -2;           // the slot holds no open file
constexpr int32_t host_not_allowed = -3;        // direction not allowed, or size/seek refused
constexpr int32_t host_negative = -4;           // negative count or offset
constexpr int32_t host_not_found = -5;          // file not found, or an unlisted open failure
constexpr int32_t host_path_not_found = -6;     // a directory of the path is missing
constexpr int32_t host_access_denied = -7;      // refused, read-only, busy, or a directory
constexpr int32_t host_device_unavailable = -8; // no such device or medium
constexpr int32_t host_io_fault = -9;           // too many files, or a read or write fault
constexpr int32_t host_end_of_file = -10;       // a read ended before its count was complete
constexpr int32_t host_bad_device_name = -11;   // a malformed serial-port name

// Access bits and lock bits of an open. The lock bits are recorded in the slot but
// are advisory: this host has no sharing modes, so other openers are not refused.
constexpr int32_t access_read = 1;
constexpr int32_t access_write = 2;
constexpr int32_t lock_deny_read = 1;
constexpr int32_t lock_deny_write = 2;

// Creation disposition of an open.
constexpr int32_t open_existing = 0;      // only an existing file
constexpr int32_t open_or_create = 1;     // created when missing, contents kept
constexpr int32_t create_or_truncate = 2; // created when missing, emptied when not empty
constexpr int32_t open_any_access = 3;    // open_or_create, falling back to read, then write

// The `at` of a transfer that happens at the slot's own position.
constexpr int64_t at_position = -1;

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

// Bytes of the slot's read cache that lie at its position, handed to the text reader
// so that a byte costs no call: valid while the slot stands at `position` and the
// table's epoch is the one it was handed out in. Anything that could change what
// those bytes are (a fill, a write to the file, an open, a close) moves the epoch on.
struct host_read_window {
    const uint8_t* start = nullptr; // the first byte handed out: a step back stops here
    const uint8_t* next = nullptr;
    const uint8_t* end = nullptr;
    int64_t position = -1;    // the file offset of `next`
    uint64_t epoch = 0;       // 0: never valid
    bool inside_size = false; // the file's known size reaches past `end`
};

// Room behind a slot's pending bytes that a print may fill without a call: valid, like
// the read window, while the slot stands at `position` in the same epoch. It is
// handed out only to a slot that neither reads nor shares its file, and ends where
// the space reserved ahead of the pending bytes ends, so that filling it changes
// nothing but the pending count. Write-outs, opens and the reservation's loss move
// the epoch on.
struct host_write_window {
    uint8_t* next = nullptr;
    uint8_t* end = nullptr;
    int64_t* pending_length = nullptr; // the count of pending bytes, kept by the cache
    int64_t position = -1;             // the file offset of `next`
    uint64_t epoch = 0;                // 0: never valid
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
    uint8_t port = 0; // serial port number; always 0, there are no ports here
    host_read_window window;
    host_write_window write_window;
};

// A fresh zeroed slot with a new serial (not yet in use), or host_io_fault when the
// table cannot grow.
int32_t host_allocate();

// The table itself. Its records are read on every byte a channel reads, so the two
// look-ups below are inline; only host_file_table.cpp changes the table.
struct host_slot_table {
    host_file* records = nullptr;
    int* handles = nullptr; // the operating-system file of each slot, -1 when none
    int32_t count = 0;
    uint64_t epoch = 1;            // read windows handed out before a change are stale
    int64_t last_read_count = 0;   // bytes delivered by the most recent read
    int32_t write_failures = 0;    // slots holding a write-out failure not yet taken
    bool unsecured_writes = false; // pending bytes may lie outside reserved space
};
extern host_slot_table host_slots;

// Every read window handed out so far is stale.
inline void host_windows_stale() {
    ++host_slots.epoch;
}

inline bool host_is_open(int32_t slot) {
    return slot >= 0 && slot < host_slots.count && host_slots.records[slot].in_use;
}

// The record of a slot index below the slot count. Valid until the next open.
inline host_file& host_record(int32_t slot) {
    return host_slots.records[slot];
}

// Frees an open slot without touching its operating-system file; unbinds its number.
int32_t host_release(int32_t slot);

// The layer that binds file numbers to slots: `unbind` is called with a slot's bound
// number whenever the slot is freed (closed, released or a failed open), so that the
// number is free again. The host layer itself knows nothing of file numbers.
void host_set_unbind(void (*unbind)(int32_t file_number));

// A slot index at or above the count is never open.
inline int32_t host_slot_count() {
    return host_slots.count;
}

// The operating-system file of a slot, -1 when none; set by the open.
int host_handle(int32_t slot);
void host_set_handle(int32_t slot, int handle);

// Frees a slot whether or not its open completed; unbinds its number.
void host_free_slot(int32_t slot);

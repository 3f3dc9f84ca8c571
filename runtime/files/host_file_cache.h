// Inside the host file layer: the memory each slot keeps so that the layer answers at
// the speed of memory while reading and writing exactly as if every transfer went
// straight to the system, and the windows onto that memory through which the text
// readers and the printer move bytes without a call. A slot holds a read cache (a run
// of the file's bytes), a write buffer (bytes not yet handed to the system, contiguous
// from one offset), the file's size once asked, and the file's identity, so that slots
// on the same file see each other's writes. Windows are made, advanced, checked and
// dropped here and in host_file_cache.cpp only. Program thread only.
#pragma once
#include "runtime/files/host_file.h"
#include "runtime/files/host_file_table.h"

#include <cstdint>

// Capacity of each slot's read cache and of its write buffer.
constexpr int64_t host_cache_bytes = 64 * 1024;

// ---- Windows

// Bytes of the slot's read cache from the slot's position on.
struct read_window {
    const uint8_t* start = nullptr; // the first byte handed out: a step back stops here
    const uint8_t* next = nullptr;
    const uint8_t* end = nullptr;
    int64_t position = -1;    // the file offset of `next`
    uint64_t epoch = 0;       // 0: never valid
    bool inside_size = false; // the file's known size reaches past `end`
};

// Room behind the slot's pending bytes that a print may fill.
struct write_window {
    uint8_t* next = nullptr;
    uint8_t* end = nullptr;
    int64_t* pending_length = nullptr; // the count of pending bytes, kept by the cache
    int64_t position = -1;             // the file offset of `next`
    uint64_t epoch = 0;                // 0: never valid
};

struct slot_windows {
    read_window read;
    write_window write;
};

// The cache's own record. The questions below rely on these invariants:
// - A window is valid while its epoch is the record's and its slot stands at the
//   window's position. Whatever could change what a window shows, or the room it
//   offers, moves the epoch on: a fill, a write to the file, an open or a close,
//   bytes buffered on a file that a window reads, a write-out (before it starts), a
//   lost reservation, buffers that move.
// - A read window is made only while nothing waits for a read of its file: no pending
//   bytes on it and no write-out failure untaken. Both move the epoch, so a valid read
//   window means that nothing waits.
// - A write window is made only for a slot that neither reads nor shares its file, and
//   ends where the space reserved ahead of its pending bytes ends: filling it changes
//   nothing but the pending count.
struct file_cache_record {
    uint64_t epoch = 1;
    host_write_counts writes;
    slot_windows* windows = nullptr; // by slot, for every slot the cache has met
    int32_t window_slots = 0;
};
extern file_cache_record file_cache;

// The one validity test of a window: handed out in this epoch, to a slot that still
// stands where the window does.
inline bool window_valid(uint64_t epoch, int64_t position, int32_t slot) {
    return epoch == file_cache.epoch && position == host_record(slot).position;
}

inline slot_windows* windows_of(int32_t slot) {
    return slot >= 0 && slot < file_cache.window_slots ? &file_cache.windows[slot] : nullptr;
}

// A run of bytes that the read cache holds at a slot's position; count 0 for none.
struct cached_run {
    const uint8_t* bytes = nullptr;
    int64_t count = 0;
};

// Makes the slot's read window at its position, filling the cache there when needed,
// and returns its bytes; none when they cannot be had from memory (see cached_at).
cached_run cache_window_at(int32_t slot);

// The bytes the cache holds at the slot's position: the slot's read window, made when
// it has none. None at the end of the file, after a failed fill, while bytes wait to be
// written out or a failure waits to be taken, and for a slot not open for reading.
// Nothing moves: the caller takes what it uses.
inline cached_run cached_at(int32_t slot) {
    slot_windows* w = windows_of(slot);
    if (w && w->read.next != w->read.end && window_valid(w->read.epoch, w->read.position, slot))
        return {w->read.next, w->read.end - w->read.next};
    return cache_window_at(slot);
}

// Takes `count` of the bytes that cached_at just handed out, as that many one-byte
// host_reads would; 0 when a byte was read and stepped back over.
inline void take_cached(int32_t slot, int64_t count) {
    read_window& w = file_cache.windows[slot].read;
    host_file& f = host_record(slot);
    w.next += count;
    w.position += count;
    f.position += count;
    f.at_end = 0;
    host_slots.last_read_count = 1;
}

// Steps back over the byte just taken, as host_seek to one before the position would;
// false when the window does not hold that byte (the caller then seeks).
inline bool step_back_cached(int32_t slot) {
    slot_windows* w = windows_of(slot);
    if (!w || w->read.next == w->read.start || !window_valid(w->read.epoch, w->read.position, slot))
        return false;
    --w->read.next;
    --w->read.position;
    --host_record(slot).position;
    return true;
}

// Whether a read of the slot must wait for a write-out first (host_writes_waiting_for).
// A valid read window answers at once: nothing waits while it holds.
inline bool read_must_wait(int32_t slot) {
    slot_windows* w = windows_of(slot);
    if (w && window_valid(w->read.epoch, w->read.position, slot)) return false;
    return host_writes_waiting_for(slot);
}

// Whether the slot's position lies before the file's size for certain: its read window
// holds the byte there and the known size reaches past the window.
inline bool before_known_size(int32_t slot) {
    slot_windows* w = windows_of(slot);
    return w && w->read.next != w->read.end && w->read.inside_size &&
           window_valid(w->read.epoch, w->read.position, slot);
}

// Room for `count` bytes where the slot's write buffer would take them with nothing
// written out on the way: joining its pending bytes and fitting behind them, with no
// other slot's bytes pending on the file. Null when the bytes must go through
// host_write_buffered. The bytes written there count once append_commit takes them,
// before any other call touches the slot. Within the slot's write window neither
// costs a call.
uint8_t* cache_append_room(int32_t slot, int64_t count);
void cache_append_commit(int32_t slot, int64_t count);

inline bool write_window_holds(int32_t slot, int64_t count) {
    slot_windows* w = windows_of(slot);
    return w && count >= 0 && w->write.end - w->write.next >= count &&
           window_valid(w->write.epoch, w->write.position, slot);
}

inline uint8_t* append_room(int32_t slot, int64_t count) {
    if (write_window_holds(slot, count)) return file_cache.windows[slot].write.next;
    return cache_append_room(slot, count);
}

inline void append_commit(int32_t slot, int64_t count) {
    if (!write_window_holds(slot, count)) return cache_append_commit(slot, count);
    write_window& w = file_cache.windows[slot].write;
    w.next += count;
    w.position += count;
    *w.pending_length += count;
    host_record(slot).position += count;
}

// ---- The cache under the host layer's operations (host_file.cpp)

// A slot was just opened on `handle`: forget what it cached before, learn which file
// it is, and forget what other slots know of that file (the open may have emptied it).
void cache_opened(int32_t slot, os_handle handle);

// A slot was freed: its windows go.
void cache_closed(int32_t slot);

// Writes out the pending bytes of one slot, of every slot on the same file, or of
// every slot. A failure is kept with its slot (cache_take_failure) and the first one's
// code returned; host_ok otherwise.
int32_t cache_write_out(int32_t slot);
int32_t cache_write_out_file(int32_t slot);
int32_t cache_write_out_all();

// The end of a statement: every slot's pending bytes are made safe from a full disk,
// by space reserved ahead of them (no system call while they stay inside it), or by a
// write-out where the space cannot be reserved. The first write-out failure's code.
int32_t cache_secure_all();

// Gives back the space reserved beyond the file's end, unless another slot's pending
// bytes on the file may still need it; of one slot, or of every slot.
void cache_give_back(int32_t slot);
void cache_give_back_all();

// Whether any slot on the slot's file holds pending bytes.
bool cache_pending_on_file(int32_t slot);

// Takes the failure of a write-out: its host code and the file offset where the
// bytes stopped. False when the slot has none.
bool cache_take_failure(int32_t slot, int32_t* code, int64_t* stopped_at);

// Whether the slot has (or could be given) a write buffer.
bool cache_can_buffer(int32_t slot);

// Appends `count` bytes at `position` to the slot's write buffer, writing out first
// whatever stands in the way (pending bytes elsewhere in the file, on another slot of
// the file, or a full buffer). host_ok, or the code of a write-out that failed (the
// bytes are then not taken). `count` is at most host_cache_bytes.
int32_t cache_buffer_write(int32_t slot, int64_t position, const void* bytes, int64_t count);

// The file offset where the slot's pending bytes begin, or -1 when it has none.
int64_t cache_pending_from(int32_t slot);

// A transfer that went straight to the system wrote [start, end): the slots on the
// file drop what they cached of that range and know the larger size.
void cache_wrote(int32_t slot, int64_t start, int64_t end);

// The file's size, known or asked once; host_not_allowed when the system cannot tell.
int64_t cache_size(int32_t slot);

// The slot's next fill of its read cache takes `count` bytes (at most a block) instead
// of a whole block. A reader that jumps about and reads little at each place says so
// before it reads there, so that each jump costs the bytes it reads and not 64 KiB.
void cache_expect_read(int32_t slot, int64_t count);

// Reads as os_read does, from the cache where it holds the bytes.
int32_t cache_read(int32_t slot, int64_t position, void* buffer, int64_t count, int64_t* moved);

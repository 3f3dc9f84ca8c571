// Inside the host file layer: the memory each slot keeps so that the layer answers at
// the speed of memory while reading and writing exactly as if every transfer went
// straight to the system. A slot holds a read cache (a window of the file's bytes),
// a write buffer (bytes not yet handed to the system, contiguous from one offset), the
// file's size once asked, and the file's identity, so that slots on the same file
// see each other's writes. Used by host_file.cpp only. Program thread only.
#pragma once
#include <cstdint>

// Capacity of each slot's read cache and of its write buffer.
constexpr int64_t host_cache_bytes = 64 * 1024;

// A slot was just opened on `handle`: forget what it cached before, learn which file
// it is, and forget what other slots know of that file (the open may have emptied it).
void cache_opened(int32_t slot, int handle);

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

// Whether a statement end has anything to do: pending bytes that may lie outside
// reserved space, or a failure not yet taken.
bool cache_unsecured();

// Gives back the space reserved beyond the file's end, unless another slot's pending
// bytes on the file may still need it; of one slot, or of every slot.
void cache_give_back(int32_t slot);
void cache_give_back_all();

// Whether any slot on the slot's file holds pending bytes.
bool cache_pending_on_file(int32_t slot);

// Slots holding pending bytes, and slots holding an untaken failure.
int32_t cache_pending_slots();
int32_t cache_failed_slots();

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

// Where `count` bytes at `position` go when cache_buffer_write would take them without
// writing anything out: they join the slot's pending bytes, fit behind them, and no
// other slot on the file has bytes waiting. Null otherwise. The bytes written there
// count once cache_append_commit takes them, before anything else touches the slot.
uint8_t* cache_append_room(int32_t slot, int64_t position, int64_t count);
void cache_append_commit(int32_t slot, int64_t count);

// The file offset where the slot's pending bytes begin, or -1 when it has none.
int64_t cache_pending_from(int32_t slot);

// A transfer that went straight to the system wrote [start, end): the slots on the
// file drop what they cached of that range and know the larger size.
void cache_wrote(int32_t slot, int64_t start, int64_t end);

// The file's size, known or asked once; host_not_allowed when the system cannot tell.
int64_t cache_size(int32_t slot);

// Reads as os_read does, from the cache where it holds the bytes.
int32_t cache_read(int32_t slot, int64_t position, void* buffer, int64_t count, int64_t* moved);

// The bytes cached from `position` on (filling the cache when it holds none there),
// or 0 when none can be had cheaply: the end of the file, a failed fill, or pending
// bytes on the file.
int64_t cache_run(int32_t slot, int64_t position, const uint8_t** bytes);

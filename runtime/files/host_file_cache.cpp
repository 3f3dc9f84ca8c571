// The read caches, write buffers, known sizes and windows of the host file slots.
// Whatever a slot keeps must never show: a read sees every byte written through any
// slot, the size counts every write, and a write that fails leaves the slot where the
// system left it. Program thread only (the last write-out at exit may run elsewhere,
// after the program thread has stopped).
#include "runtime/files/host_file_cache.h"

#include "runtime/files/host_file_os.h"
#include "runtime/files/host_file_table.h"
#include "runtime/frame/host_memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

file_cache_record file_cache;
const host_write_counts& host_writes = file_cache.writes;

namespace {
struct slot_cache {
    uint8_t* read_bytes = nullptr; // kept across opens of the slot
    int64_t read_start = 0;
    int64_t read_length = 0;
    bool read_to_end = false; // the file ended where the cached bytes end
    uint8_t* write_bytes = nullptr;
    int64_t write_start = 0;
    int64_t write_length = 0;
    int64_t size = -1; // -1: not known
    bool identified = false;
    bool shared = false; // another slot was open on the same file at some time
    os_file_identity identity;
    int32_t failed_code = 0; // a write-out failure not yet taken
    int64_t failed_at = 0;
    int64_t reserved_start = 0; // blocks reserved ahead over [start, end)
    int64_t reserved_end = 0;
    bool reserve_unsupported = false; // the file system cannot reserve: write out instead
    int64_t reserve_again_at = 0;     // after a refusal, no new try before this end
    bool reserved_any = false;        // something may be reserved past the end
    int64_t next_fill = 0;            // the next fill's size, said by a reader; 0: a block
};

// How far ahead of the pending bytes a reservation reaches: one reservation serves
// many statements' worth of lines.
constexpr int64_t reserve_ahead = 4 << 20;

// Never destroyed, like the slot table: the buffers stay reachable to the end.
std::vector<slot_cache>& caches = *new std::vector<slot_cache>;
std::vector<slot_windows>& windows = *new std::vector<slot_windows>;
int32_t& pending_slots = file_cache.writes.pending_slots;
int32_t& failed_slots = file_cache.writes.failed_slots;
bool& unsecured = file_cache.writes.unsecured; // pending bytes may lie outside reserved space

// Every window handed out so far is stale.
void drop_windows() {
    ++file_cache.epoch;
}

// Grows with the slot table as a whole, so that a reference to one slot's cache stays
// valid while the others are visited.
[[gnu::noinline]] void grow_caches(int32_t slot) {
    drop_windows(); // write windows point into the caches, which may move
    auto slots = static_cast<size_t>(std::max(slot + 1, host_slot_count()));
    caches.resize(slots);
    windows.resize(slots);
    file_cache.windows = windows.data();
    file_cache.window_slots = static_cast<int32_t>(slots);
}

inline slot_cache& cache_of(int32_t slot) {
    if (caches.size() <= static_cast<size_t>(slot)) grow_caches(slot);
    return caches[static_cast<size_t>(slot)];
}

// An unknown identity is taken as the same file as every other: coherence first.
bool same_file(const slot_cache& a, const slot_cache& b) {
    return !a.identified || !b.identified || a.identity == b.identity;
}

// A slot that never shared its file visits only itself: the common case costs no
// walk over the table.
template <typename Visit>
void for_each_slot_on_file(int32_t slot, Visit visit) {
    if (!cache_of(slot).shared) {
        if (host_is_open(slot)) visit(slot, cache_of(slot));
        return;
    }
    cache_of(host_slot_count() - 1); // every slot has its cache before any is visited
    const slot_cache& mine = cache_of(slot);
    for (int32_t other = 0; other < host_slot_count(); ++other)
        if (host_is_open(other) && same_file(mine, cache_of(other))) visit(other, cache_of(other));
}

// Allocated on first use, through host_resize like all the runtime's lasting memory.
uint8_t* buffer_of(uint8_t*& bytes) {
    if (!bytes) bytes = static_cast<uint8_t*>(host_resize(nullptr, size_t{host_cache_bytes}));
    return bytes;
}

void keep_failure(int32_t slot, slot_cache& c, int32_t code, int64_t stopped_at,
                  int64_t buffered_end) {
    // The slot stands where an unbuffered write would have left it, unless it has
    // moved on since.
    if (host_record(slot).position == buffered_end) host_record(slot).position = stopped_at;
    if (c.failed_code != 0) return; // the first failure is the one reported
    ++failed_slots;
    c.failed_code = code;
    c.failed_at = stopped_at;
}

int32_t write_out_one(int32_t slot) {
    slot_cache& c = cache_of(slot);
    if (c.write_length == 0) return host_ok;
    int64_t start = c.write_start, length = c.write_length, moved = 0;
    c.write_length = 0;
    drop_windows(); // the write window's room is gone
    --pending_slots;
    int32_t code = os_write(host_handle(slot), start, c.write_bytes, length, &moved);
    cache_wrote(slot, start, start + moved);
    if (code == host_ok && moved == length) return host_ok;
    if (code == host_ok) code = host_short_write;
    keep_failure(slot, c, code, start + moved, start + length);
    return code;
}

int32_t first_failure(int32_t current, int32_t code) {
    return current != host_ok ? current : code;
}

// Reserves the space the slot's pending bytes need, reaching well ahead of them; the
// reserved range grows on from where it ended when the bytes follow on from it.
bool reserve_space(int32_t slot, slot_cache& c, int64_t pending_end) {
    bool follows = c.reserved_end > c.reserved_start && c.write_start >= c.reserved_start &&
                   c.write_start <= c.reserved_end;
    int64_t from = follows ? c.reserved_end : c.write_start;
    int64_t to = pending_end + reserve_ahead;
    switch (os_reserve(host_handle(slot), from, to - from)) {
    case reserve_result::done:
        c.reserved_any = true;
        c.reserved_start = follows ? c.reserved_start : c.write_start;
        c.reserved_end = to;
        return true;
    case reserve_result::unsupported: c.reserve_unsupported = true; return false;
    case reserve_result::refused:
        c.reserved_any = true; // a refused reservation may have taken some blocks
        // A disk that had no room will seldom have it at the next statement: the
        // statement ends write out, and the next try waits for more bytes to go out.
        c.reserve_again_at = to;
        return false;
    }
    return false;
}

// The slot's pending bytes can no longer fail for lack of space: they lie in reserved
// space, or get it now, or go out now (and a failure is kept as at any write-out).
int32_t secure_one(int32_t slot) {
    slot_cache& c = cache_of(slot);
    if (c.write_length == 0) return host_ok;
    int64_t pending_end = c.write_start + c.write_length;
    if (!c.reserve_unsupported) {
        if (c.write_start >= c.reserved_start && pending_end <= c.reserved_end) return host_ok;
        if (pending_end >= c.reserve_again_at && reserve_space(slot, c, pending_end))
            return host_ok;
    }
    return write_out_one(slot);
}

// The reservations on the file are gone (it was cut or emptied).
void forget_reservations(int32_t slot) {
    unsecured = true;
    drop_windows(); // a write window ends where the reservation ended
    for_each_slot_on_file(slot,
                          [](int32_t, slot_cache& c) { c.reserved_start = c.reserved_end = 0; });
}

bool has_pending_on_file(int32_t slot) {
    if (pending_slots == 0) return false;
    if (!cache_of(slot).shared) return cache_of(slot).write_length > 0;
    bool found = false;
    for_each_slot_on_file(slot, [&](int32_t, slot_cache& c) { found |= c.write_length > 0; });
    return found;
}

// The slot's cached bytes are no more. With them goes the knowledge that the file ends
// where they end: an empty cache that still claimed it would read as an empty file.
void forget_read(slot_cache& c) {
    drop_windows(); // the bytes under the windows change
    c.read_length = 0;
    c.read_to_end = false;
}

void fill(int32_t slot, slot_cache& c, int64_t position) {
    forget_read(c);
    int64_t asked = c.next_fill > 0 ? std::min(c.next_fill, host_cache_bytes) : host_cache_bytes;
    c.next_fill = 0;
    int64_t got = 0;
    if (os_read(host_handle(slot), position, c.read_bytes, asked, &got) != host_ok)
        return; // the caller reads directly, and so meets the failure at its own byte
    c.read_start = position;
    c.read_length = got;
    c.read_to_end = got < asked;
}

// Whether the cache answers a read of `count` bytes at `position` (perhaps short, at
// the file's end).
bool covers(const slot_cache& c, int64_t position, int64_t count) {
    int64_t end = c.read_start + c.read_length;
    if (position < c.read_start || position > end) return false;
    return position + count <= end || c.read_to_end;
}
} // namespace

void cache_opened(int32_t slot, os_handle handle) {
    slot_cache& c = cache_of(slot);
    if (c.write_length > 0) --pending_slots;
    if (c.failed_code != 0) --failed_slots;
    slot_cache fresh; // the buffers are kept across opens of the slot
    fresh.read_bytes = c.read_bytes;
    fresh.write_bytes = c.write_bytes;
    c = fresh;
    drop_windows(); // what other slots hold of the file may be gone
    c.identified = os_identity(handle, &c.identity);
    c.shared = true; // for now, so that the walk below meets every slot on the file
    int32_t on_file = 0;
    for_each_slot_on_file(slot, [&](int32_t, slot_cache& other) {
        ++on_file;
        forget_read(other);
        other.size = -1;
        other.reserved_start = other.reserved_end = 0; // an emptied file keeps none
    });
    for_each_slot_on_file(slot, [&](int32_t, slot_cache& other) { other.shared = on_file > 1; });
    unsecured = true;
}

void cache_closed(int32_t slot) {
    if (slot_windows* w = windows_of(slot)) *w = slot_windows{};
}

int32_t cache_secure_all() {
    unsecured = false;
    int32_t code = host_ok;
    for (int32_t slot = 0; pending_slots > 0 && slot < host_slot_count(); ++slot)
        if (host_is_open(slot)) code = first_failure(code, secure_one(slot));
    return code;
}

void cache_give_back(int32_t slot) {
    slot_cache& c = cache_of(slot);
    if (!c.reserved_any) return;
    // Another slot's bytes still waiting for the file keep the space they may need.
    if (has_pending_on_file(slot)) return;
    c.reserved_any = false;
    os_give_back(host_handle(slot));
    forget_reservations(slot);
}

void cache_give_back_all() {
    for (int32_t slot = 0; slot < host_slot_count(); ++slot)
        if (host_is_open(slot)) cache_give_back(slot);
}

int32_t cache_write_out(int32_t slot) {
    return write_out_one(slot);
}

bool cache_pending_on_file(int32_t slot) {
    return has_pending_on_file(slot);
}

int32_t cache_write_out_file(int32_t slot) {
    if (!has_pending_on_file(slot)) return host_ok;
    int32_t code = host_ok;
    for_each_slot_on_file(slot, [&](int32_t other, slot_cache&) {
        code = first_failure(code, write_out_one(other));
    });
    return code;
}

int32_t cache_write_out_all() {
    int32_t code = host_ok;
    for (int32_t slot = 0; pending_slots > 0 && slot < host_slot_count(); ++slot)
        if (host_is_open(slot)) code = first_failure(code, write_out_one(slot));
    return code;
}

bool cache_take_failure(int32_t slot, int32_t* code, int64_t* stopped_at) {
    if (failed_slots == 0 || static_cast<size_t>(slot) >= caches.size()) return false;
    slot_cache& c = cache_of(slot);
    if (c.failed_code == 0) return false;
    *code = c.failed_code;
    *stopped_at = c.failed_at;
    c.failed_code = 0;
    --failed_slots;
    return true;
}

bool cache_can_buffer(int32_t slot) {
    return buffer_of(cache_of(slot).write_bytes) != nullptr;
}

int32_t cache_buffer_write(int32_t slot, int64_t position, const void* bytes, int64_t count) {
    slot_cache& c = cache_of(slot);
    // Another slot's pending bytes on this file go first, so that the file sees the
    // writes in the order they were made.
    if (pending_slots > (c.write_length > 0 ? 1 : 0)) {
        int32_t code = host_ok;
        for_each_slot_on_file(slot, [&](int32_t other, slot_cache&) {
            if (other != slot) code = first_failure(code, write_out_one(other));
        });
        if (code != host_ok) return code;
    }
    bool joins = position == c.write_start + c.write_length;
    if (c.write_length > 0 && (!joins || c.write_length + count > host_cache_bytes))
        if (int32_t code = write_out_one(slot); code != host_ok) return code;
    if (count == 0) return host_ok;
    if (c.write_length == 0) {
        c.write_start = position;
        ++pending_slots;
    }
    // Pending bytes are read only after a write-out, so read windows on the file must
    // ask again; and the slot's write window no longer knows where its bytes end.
    drop_windows();
    std::memcpy(c.write_bytes + c.write_length, bytes, static_cast<size_t>(count));
    c.write_length += count;
    if (c.write_start < c.reserved_start || c.write_start + c.write_length > c.reserved_end)
        unsecured = true;
    return host_ok;
}

uint8_t* cache_append_room(int32_t slot, int64_t count) {
    if (!host_is_open(slot) || count < 0 || count > host_cache_bytes) return nullptr;
    host_file& f = host_record(slot);
    slot_cache& c = cache_of(slot);
    if (!f.can_write || c.write_length == 0 || f.position != c.write_start + c.write_length ||
        c.write_length + count > host_cache_bytes || (c.shared && pending_slots > 1))
        return nullptr;
    bool reserved = c.write_start >= c.reserved_start && c.reserved_end > c.write_start;
    if (!c.shared && !f.can_read && reserved) {
        int64_t room = std::min(host_cache_bytes, c.reserved_end - c.write_start);
        windows[static_cast<size_t>(slot)].write = {c.write_bytes + c.write_length,
                                                    c.write_bytes + room, &c.write_length,
                                                    f.position, file_cache.epoch};
    }
    return c.write_bytes + c.write_length;
}

void cache_append_commit(int32_t slot, int64_t count) {
    slot_cache& c = cache_of(slot);
    host_file& f = host_record(slot);
    c.write_length += count;
    f.position += count;
    if (c.write_start + c.write_length > c.reserved_end || c.write_start < c.reserved_start)
        unsecured = true;
    if (c.shared || f.can_read) drop_windows();
}

int64_t cache_pending_from(int32_t slot) {
    const slot_cache& c = cache_of(slot);
    return c.write_length > 0 ? c.write_start : -1;
}

void cache_wrote(int32_t slot, int64_t start, int64_t end) {
    if (end <= start) return;
    for_each_slot_on_file(slot, [&](int32_t, slot_cache& c) {
        int64_t cached_end = c.read_start + c.read_length;
        bool overlaps = start < cached_end && end > c.read_start;
        bool grows_past = c.read_to_end && end > cached_end; // the cached end is no more
        if (overlaps || grows_past) forget_read(c);
        if (c.size >= 0) c.size = std::max(c.size, end);
    });
}

int64_t cache_size(int32_t slot) {
    slot_cache& c = cache_of(slot);
    if (c.size >= 0) return c.size;
    int64_t size = os_size(host_handle(slot));
    if (size >= 0) c.size = size;
    return size;
}

void cache_expect_read(int32_t slot, int64_t count) {
    cache_of(slot).next_fill = count;
}

int32_t cache_read(int32_t slot, int64_t position, void* buffer, int64_t count, int64_t* moved) {
    slot_cache& c = cache_of(slot);
    if (count > host_cache_bytes || !buffer_of(c.read_bytes))
        return os_read(host_handle(slot), position, buffer, count, moved);
    if (!covers(c, position, count)) fill(slot, c, position);
    if (c.read_length == 0 && !c.read_to_end)
        return os_read(host_handle(slot), position, buffer, count, moved);
    if (!covers(c, position, count)) // a fill at `position` always covers; kept for safety
        return os_read(host_handle(slot), position, buffer, count, moved);
    *moved = std::min(count, c.read_start + c.read_length - position);
    std::memcpy(buffer, c.read_bytes + (position - c.read_start), static_cast<size_t>(*moved));
    return host_ok;
}

cached_run cache_window_at(int32_t slot) {
    if (!host_is_open(slot) || !host_record(slot).can_read || failed_slots > 0) return {};
    host_file& f = host_record(slot);
    slot_cache& c = cache_of(slot);
    if (has_pending_on_file(slot) || !buffer_of(c.read_bytes)) return {};
    int64_t end = c.read_start + c.read_length;
    if (f.position < c.read_start || f.position >= end) {
        if (c.read_to_end && f.position == end) return {}; // the end of the file
        fill(slot, c, f.position);
        end = c.read_start + c.read_length;
        if (c.read_length == 0) return {};
    }
    const uint8_t* bytes = c.read_bytes + (f.position - c.read_start);
    // The size is known after the first ask; it only grows while the window holds (an
    // open that empties the file moves the epoch on).
    bool inside_size = cache_size(slot) >= end;
    windows[static_cast<size_t>(slot)].read = {
        bytes, bytes, c.read_bytes + c.read_length, f.position, file_cache.epoch, inside_size};
    return {bytes, end - f.position};
}

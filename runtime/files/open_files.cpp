// The open files: the slot table and each slot's record, with the memory that lets the
// layer answer at the speed of memory while reading and writing exactly as if every
// transfer went straight to the system: a read cache (a run of the file's bytes), a
// write buffer (bytes not yet handed to the system, contiguous from one offset), the
// file's size once asked, and the file's identity, so that slots on one file see each
// other's writes. The operating-system calls are host_files_posix.cpp's. Program thread
// only (the last write-out at exit may run elsewhere, after the program thread has
// stopped).
#include "runtime/files/open_files.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/memory.h"
#include "runtime/files/host_files.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

namespace {
// Capacity of each slot's read cache and of its write buffer.
constexpr int64_t cache_bytes = 64 * 1024;

// The smallest fill of a reader that jumps about (see fill_size_after).
constexpr int64_t smallest_fill = 512;

// How far ahead of the pending bytes a reservation reaches: one reservation serves
// many statements' worth of lines.
constexpr int64_t reserve_ahead = 4 << 20;

// One open file. Rules that keep it right, all kept in this file:
// - Only the doors of open_files.h change a record, and only they move `position`:
//   slot_seek, slot_read, slot_take, slot_write, slot_write_buffered, and a failed
//   write-out, which puts the slot where the unbuffered write would have left it.
// - `at_end` is set by a read that comes up short and cleared by one that gets every
//   byte (slot_take counts as such reads); slot_set_at_end is the text readers' door.
// - The read cache [read_start, read_start + read_length) holds the file's bytes as
//   the system has them; `read_to_end` says the file ended there when they were read.
//   A write that reaches the system drops what any slot on the file cached of it.
// - Bytes in the write buffer are not in any read cache or known size: a read, a size
//   query, an open, a close or a deletion on the file writes them out first, so that
//   the cached bytes and the size are never behind the file's own.
// - slot_peek shows cached bytes only while nothing waits on the file: no pending bytes
//   and no write-out failure untaken anywhere (a reader must report that first).
// - `size`, once known, grows with every write that reaches the system through any
//   slot on the file; another open of the file forgets it (the open may empty it).
// - `shared`: another slot was open on the same file at some time. A slot that never
//   shared visits only itself when the rules above name "every slot on the file".
struct open_file {
    int64_t serial = 0; // stamped at every hand-out; tells one open of a slot from the next
    bool in_use = false;
    bool can_read = false;
    bool can_write = false;
    bool deny_read = false;  // advisory (see the lock bits)
    bool deny_write = false; // advisory
    os_handle handle = no_os_handle;
    int64_t position = 0; // where the next transfer happens
    bool at_end = false;  // a read came up short, or the end-of-file byte was met

    uint8_t* read_bytes = nullptr; // kept across opens of the slot
    int64_t read_start = 0;
    int64_t read_length = 0;
    bool read_to_end = false;  // the file ended where the cached bytes end
    int64_t read_used_low = 0; // the span of the cached bytes handed out so far
    int64_t read_used_high = 0;
    int64_t read_used_bytes = 0; // the cached bytes handed out so far, counted as often
    int64_t fill_size = cache_bytes;
    int32_t whole_fills = 0; // fills still to take whole blocks after a jump back

    uint8_t* write_bytes = nullptr; // kept across opens of the slot
    int64_t write_start = 0;
    int64_t write_length = 0;

    int64_t size = -1; // -1: not known
    bool identified = false;
    bool shared = false;
    os_file_identity identity;

    int32_t failed_code = 0; // a write-out failure not yet taken
    int64_t failed_at = 0;

    int64_t reserved_start = 0; // blocks reserved ahead over [start, end)
    int64_t reserved_end = 0;
    bool reserve_unsupported = false; // the file system cannot reserve: write out instead
    int64_t reserve_again_at = 0;     // after a refusal, no new try before this end
    bool reserved_any = false;        // something may be reserved past the end
};

// The table: records handed out from a free-slot stack that is always as long as the
// table, so that freeing a slot never needs memory. Never destroyed: the buffers stay
// reachable to the end.
open_file* slots = nullptr;
int32_t slot_count = 0;
int32_t* free_slots = nullptr;
int32_t free_top = 0;
int64_t next_serial = 1;

// Counts over every slot, so that the questions asked at every statement's end cost a
// look at a word.
slots_statement_state statement_state;                // read outside through slots_statement
int32_t pending_slots = 0;                            // slots holding bytes not yet written out
int32_t& failed_slots = statement_state.failed_slots; // slots holding a failure untaken
bool& unsecured = statement_state.unsecured; // pending bytes may lie outside reserved space
int64_t last_read_count = 0;

// ---- The table

template <typename T>
bool grow_by_one(T*& array, int32_t count) {
    void* grown = memory_resize(array, sizeof(T) * (static_cast<size_t>(count) + 1));
    if (!grown) return false;
    array = static_cast<T*>(grown);
    return true;
}

// The table grows by exactly one slot: slots are reused, so it stays as small as the
// most files ever open at once.
bool grow_table() {
    if (slot_count == INT32_MAX) return false;
    if (!grow_by_one(slots, slot_count) || !grow_by_one(free_slots, slot_count)) return false;
    slots[slot_count] = open_file{};
    ++slot_count;
    return true;
}

// A fresh record with a new serial (not yet in use), or host_io_fault when the table
// cannot grow. The buffers stay with the slot.
int32_t allocate() {
    int32_t slot;
    if (free_top > 0) {
        slot = free_slots[--free_top];
    } else {
        if (!grow_table()) return host_io_fault;
        slot = slot_count - 1;
    }
    open_file& f = slots[slot];
    if (f.write_length > 0) --pending_slots;
    if (f.failed_code != 0) --failed_slots;
    open_file fresh;
    fresh.read_bytes = f.read_bytes;
    fresh.write_bytes = f.write_bytes;
    fresh.serial = next_serial++;
    f = fresh;
    return slot;
}

void free_slot(int32_t slot) {
    slots[slot].in_use = false;
    free_slots[free_top++] = slot;
}

inline bool is_open(int32_t slot) {
    return slot >= 0 && slot < slot_count && slots[slot].in_use;
}

// An unknown identity is taken as the same file as every other: coherence first.
bool same_file(const open_file& a, const open_file& b) {
    return !a.identified || !b.identified || a.identity == b.identity;
}

template <typename Visit>
void for_each_slot_on_file(int32_t slot, Visit visit) {
    if (!slots[slot].shared) {
        if (is_open(slot)) visit(slot, slots[slot]);
        return;
    }
    for (int32_t other = 0; other < slot_count; ++other)
        if (is_open(other) && same_file(slots[slot], slots[other])) visit(other, slots[other]);
}

// Allocated on first use, through memory_resize like all the runtime's lasting memory.
uint8_t* buffer_of(uint8_t*& bytes) {
    if (!bytes) bytes = static_cast<uint8_t*>(memory_resize(nullptr, size_t{cache_bytes}));
    return bytes;
}

int32_t first_failure(int32_t current, int32_t code) {
    return current != host_ok ? current : code;
}

// ---- The read cache

// The slot's cached bytes are no more. With them goes the knowledge that the file ends
// where they end: an empty cache that still claimed it would read as an empty file.
void forget_read(open_file& f) {
    f.read_length = 0;
    f.read_to_end = false;
}

// A transfer that reached the system wrote [start, end): the slots on the file drop
// what they cached of that range and know the larger size.
void wrote(int32_t slot, int64_t start, int64_t end) {
    if (end <= start) return;
    for_each_slot_on_file(slot, [&](int32_t, open_file& f) {
        int64_t cached_end = f.read_start + f.read_length;
        bool overlaps = start < cached_end && end > f.read_start;
        bool grows_past = f.read_to_end && end > cached_end; // the cached end is no more
        if (overlaps || grows_past) forget_read(f);
        if (f.size >= 0) f.size = std::max(f.size, end);
    });
}

// How much the next fill at `position` takes, by how the reader moves:
// - going on where the cached bytes end doubles the fill, up to a whole block (a run
//   that ends just past the bytes of a jump costs a small fill more);
// - jumping back to before them (a reader that comes back, such as the point store's
//   lookups of corners in two rows) takes whole blocks for the next few fills;
// - jumping on takes a size that follows how much of the last fill was used: under a
//   quarter, about twice what was used; over a half, twice the size.
// So a reader that jumps on and reads little at each place (the writer's runs of one
// material's faces) pays for the bytes it reads and not 64 KiB a jump: on the grid
// whose material changes every face (1,000 materials), whole blocks a jump made
// 256 GB to copy (conversion_bench --materials 1: 2.3 s against 12.1 s). What was
// used is the lesser of the span handed out and the bytes handed out, so that a
// reader that takes a few lines here and there across a block (a Shape's points,
// read out of the points file) counts as one that reads little: that grid's scene
// of its materials, whose Shapes' points lie all over their files, converts in
// 4.37 s instead of 5.48 (tests/bench/floor_bench.sh).
int64_t fill_size_after(open_file& f, int64_t position) {
    if (f.read_length == 0) return f.fill_size;
    if (position == f.read_start + f.read_length) return std::min(cache_bytes, 2 * f.fill_size);
    if (position < f.read_start) f.whole_fills = 4;
    if (f.whole_fills > 0) {
        --f.whole_fills;
        return cache_bytes;
    }
    int64_t used = std::min(f.read_used_high - f.read_used_low, f.read_used_bytes);
    if (4 * used < f.fill_size)
        return std::max(smallest_fill,
                        static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(2 * used))));
    if (2 * used > f.fill_size) return std::min(cache_bytes, 2 * f.fill_size);
    return f.fill_size;
}

// Fills the cache at `position` for a read of `count` bytes. A small fill starts a
// quarter of its size before the position, so that bytes looked up out of order near
// each other share it; a whole block starts at the position, and so does a fill that
// would not hold the read otherwise.
void fill(int32_t slot, int64_t position, int64_t count) {
    open_file& f = slots[slot];
    int64_t size = fill_size_after(f, position);
    int64_t start = size < cache_bytes ? std::max<int64_t>(0, position - size / 4) : position;
    if (position + count > start + size) start = position, size = std::max(size, count);
    forget_read(f);
    f.fill_size = size;
    int64_t got = 0;
    if (os_read(f.handle, start, f.read_bytes, size, &got) != host_ok)
        return; // the caller reads directly, and so meets the failure at its own byte
    f.read_start = start;
    f.read_length = got;
    f.read_to_end = got < size;
    f.read_used_low = f.read_used_high = position;
    f.read_used_bytes = 0;
    if (start + got < position) { // the file ends before the position
        f.read_start = position;
        f.read_length = 0;
    }
}

void note_used(open_file& f, int64_t from, int64_t to) {
    f.read_used_low = std::min(f.read_used_low, from);
    f.read_used_high = std::max(f.read_used_high, to);
    f.read_used_bytes += to - from;
}

// Whether the cache answers a read of `count` bytes at `position` (perhaps short, at
// the file's end).
bool covers(const open_file& f, int64_t position, int64_t count) {
    int64_t end = f.read_start + f.read_length;
    if (position < f.read_start || position > end || (f.read_length == 0 && !f.read_to_end))
        return false;
    return position + count <= end || f.read_to_end;
}

// Reads as os_read does, from the cache where it holds the bytes.
int32_t cached_read(int32_t slot, int64_t position, void* buffer, int64_t count, int64_t* moved) {
    open_file& f = slots[slot];
    if (count > cache_bytes || !buffer_of(f.read_bytes))
        return os_read(f.handle, position, buffer, count, moved);
    if (!covers(f, position, count)) fill(slot, position, count);
    if (!covers(f, position, count)) return os_read(f.handle, position, buffer, count, moved);
    *moved = std::min(count, f.read_start + f.read_length - position);
    std::memcpy(buffer, f.read_bytes + (position - f.read_start), static_cast<size_t>(*moved));
    note_used(f, position, position + *moved);
    return host_ok;
}

// ---- The write buffer

[[gnu::noinline]] bool has_pending_on_shared_file(int32_t slot) {
    bool found = false;
    for_each_slot_on_file(slot, [&](int32_t, open_file& f) { found |= f.write_length > 0; });
    return found;
}

// Asked before every read from memory: mostly nothing is pending anywhere.
inline bool has_pending_on_file(int32_t slot) {
    if (pending_slots == 0) return false;
    if (!slots[slot].shared) return slots[slot].write_length > 0;
    return has_pending_on_shared_file(slot);
}

void keep_failure(open_file& f, int32_t code, int64_t stopped_at, int64_t buffered_end) {
    // The slot stands where an unbuffered write would have left it, unless it has
    // moved on since.
    if (f.position == buffered_end) f.position = stopped_at;
    if (f.failed_code != 0) return; // the first failure is the one reported
    ++failed_slots;
    f.failed_code = code;
    f.failed_at = stopped_at;
}

// Writes out one slot's pending bytes. A failure is kept with its slot
// (slot_take_write_failure) and its code returned.
int32_t write_out_one(int32_t slot) {
    open_file& f = slots[slot];
    if (f.write_length == 0) return host_ok;
    int64_t start = f.write_start, length = f.write_length, moved = 0;
    f.write_length = 0;
    --pending_slots;
    int32_t code = os_write(f.handle, start, f.write_bytes, length, &moved);
    wrote(slot, start, start + moved);
    if (code == host_ok && moved == length) return host_ok;
    if (code == host_ok) code = host_short_write;
    keep_failure(f, code, start + moved, start + length);
    return code;
}

int32_t write_out_file(int32_t slot) {
    if (!has_pending_on_file(slot)) return host_ok;
    int32_t code = host_ok;
    for_each_slot_on_file(
        slot, [&](int32_t other, open_file&) { code = first_failure(code, write_out_one(other)); });
    return code;
}

int32_t write_out_all() {
    int32_t code = host_ok;
    for (int32_t slot = 0; pending_slots > 0 && slot < slot_count; ++slot)
        if (is_open(slot)) code = first_failure(code, write_out_one(slot));
    return code;
}

bool inside_reservation(const open_file& f) {
    return f.write_start >= f.reserved_start && f.write_start + f.write_length <= f.reserved_end;
}

// Appends `count` bytes at `position` to the slot's write buffer, writing out first
// whatever stands in the way (pending bytes elsewhere in the file, on another slot of
// the file, or a full buffer). host_ok, or the code of a write-out that failed (the
// bytes are then not taken). `count` is at most a buffer.
int32_t buffer_write(int32_t slot, int64_t position, const void* bytes, int64_t count) {
    open_file& f = slots[slot];
    // Another slot's pending bytes on this file go first, so that the file sees the
    // writes in the order they were made.
    if (pending_slots > (f.write_length > 0 ? 1 : 0)) {
        int32_t code = host_ok;
        for_each_slot_on_file(slot, [&](int32_t other, open_file&) {
            if (other != slot) code = first_failure(code, write_out_one(other));
        });
        if (code != host_ok) return code;
    }
    bool joins = position == f.write_start + f.write_length;
    if (f.write_length > 0 && (!joins || f.write_length + count > cache_bytes))
        if (int32_t code = write_out_one(slot); code != host_ok) return code;
    if (count == 0) return host_ok;
    if (f.write_length == 0) {
        f.write_start = position;
        ++pending_slots;
    }
    std::memcpy(f.write_bytes + f.write_length, bytes, static_cast<size_t>(count));
    f.write_length += count;
    if (!inside_reservation(f)) unsecured = true;
    return host_ok;
}

// ---- Reservations

// Reserves the space the slot's pending bytes need, reaching well ahead of them; the
// reserved range grows on from where it ended when the bytes follow on from it.
bool reserve_space(open_file& f, int64_t pending_end) {
    bool follows = f.reserved_end > f.reserved_start && f.write_start >= f.reserved_start &&
                   f.write_start <= f.reserved_end;
    int64_t from = follows ? f.reserved_end : f.write_start;
    int64_t to = pending_end + reserve_ahead;
    switch (os_reserve(f.handle, from, to - from)) {
    case reserve_result::done:
        f.reserved_any = true;
        f.reserved_start = follows ? f.reserved_start : f.write_start;
        f.reserved_end = to;
        return true;
    case reserve_result::unsupported: f.reserve_unsupported = true; return false;
    case reserve_result::refused:
        f.reserved_any = true; // a refused reservation may have taken some blocks
        // A disk that had no room will seldom have it at the next statement: the
        // statement ends write out, and the next try waits for more bytes to go out.
        f.reserve_again_at = to;
        return false;
    }
    return false;
}

// The slot's pending bytes can no longer fail for lack of space: they lie in reserved
// space, or get it now, or go out now (and a failure is kept as at any write-out).
int32_t secure_one(int32_t slot) {
    open_file& f = slots[slot];
    if (f.write_length == 0) return host_ok;
    int64_t pending_end = f.write_start + f.write_length;
    if (!f.reserve_unsupported) {
        if (inside_reservation(f)) return host_ok;
        if (pending_end >= f.reserve_again_at && reserve_space(f, pending_end)) return host_ok;
    }
    return write_out_one(slot);
}

// Gives back the space reserved beyond the file's end, unless another slot's pending
// bytes on the file may still need it.
void give_back(int32_t slot) {
    open_file& f = slots[slot];
    if (!f.reserved_any || has_pending_on_file(slot)) return;
    f.reserved_any = false;
    os_give_back(f.handle);
    // The reservations on the file are gone (it was cut to its size).
    unsecured = true;
    for_each_slot_on_file(
        slot, [](int32_t, open_file& other) { other.reserved_start = other.reserved_end = 0; });
}

// ---- Opening

// A slot was just opened: learn which file it is, and forget what other slots know of
// that file (the open may have emptied it).
void opened(int32_t slot, os_handle handle) {
    open_file& f = slots[slot];
    f.handle = handle;
    f.in_use = true;
    f.identified = os_identity(handle, &f.identity);
    f.shared = true; // for now, so that the walk below meets every slot on the file
    int32_t on_file = 0;
    for_each_slot_on_file(slot, [&](int32_t, open_file& other) {
        ++on_file;
        forget_read(other);
        other.size = -1;
        other.reserved_start = other.reserved_end = 0; // an emptied file keeps none
    });
    for_each_slot_on_file(slot, [&](int32_t, open_file& other) { other.shared = on_file > 1; });
    unsecured = true;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Port settings behind the ":" parse when they are comma-separated fields of
// letters, digits and points (such as speed, parity, data and stop bits).
bool port_settings_parse(std::string_view settings) {
    for (char c : settings)
        if (!is_digit(c) && c != ',' && c != '.' && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
            return false;
    return true;
}

// 0 for an ordinary file name; 1 for a well-formed serial-port name ("COM", a port
// number without a leading 0, ":" and settings); -1 for a malformed one.
int serial_port_test(std::string_view name) {
    if (name.size() < 3 || (name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' ||
        (name[2] | 0x20) != 'm')
        return 0;
    size_t colon = name.find(':', 3);
    if (colon == std::string_view::npos) return 0;
    std::string_view digits = name.substr(3, colon - 3);
    for (char c : digits)
        if (!is_digit(c)) return 0;
    if (!digits.empty() && digits[0] == '0') return 0; // COM0: and COM01: are file names
    if (digits.empty() || digits.size() > 3) return -1;
    int port = 0;
    for (char c : digits) port = port * 10 + (c - '0');
    if (port > 255) return -1;
    return port_settings_parse(name.substr(colon + 1)) ? 1 : -1;
}

std::string_view up_to_nul(const rt_string* s) {
    std::string_view text = view_of(s);
    return text.substr(0, text.find('\0'));
}

int32_t open_with_fallback(int32_t slot, const std::string& path, int32_t access,
                           int32_t disposition, os_handle* handle) {
    int32_t code = os_open(path, access, disposition, handle);
    if (code == host_ok || disposition != open_any_access) return code;
    slots[slot].can_read = true;
    slots[slot].can_write = false;
    code = os_open(path, access_read, disposition, handle);
    if (code == host_ok) return code;
    slots[slot].can_read = false;
    slots[slot].can_write = true;
    return os_open(path, access_write, disposition, handle);
}

// ---- Host results as runtime errors

// Every host result and the runtime error it becomes after an open, after a transfer,
// after a deletion by pattern, and after putting a file in place. An open's unlisted
// failures, and a transfer's faults and short writes, are told as the statements always
// told them: "File not found" and "Path/File access error". A deletion
// tells a file it may not delete as "File already open" (the usual reason: it is
// open) and every other failure as "File not found". Putting a file in place tells
// what stopped it: no right, a directory gone, no room, the name another file's.
struct host_result_row {
    int32_t code;
    error_number after_open;
    error_number after_transfer;
    error_number after_deletion;
    error_number after_placing;
};
constexpr host_result_row host_result_rows[] = {
    {host_short_write, error_file_not_found, error_path_file_access, error_file_not_found,
     error_path_file_access},
    {host_not_open, error_file_not_found, error_invalid_handle, error_file_not_found,
     error_path_file_access},
    {host_not_allowed, error_file_not_found, error_bad_file_mode, error_file_not_found,
     error_path_file_access},
    {host_negative, error_file_not_found, error_illegal_function_call, error_file_not_found,
     error_path_file_access},
    {host_not_found, error_file_not_found, error_path_file_access, error_file_not_found,
     error_path_not_found},
    {host_path_not_found, error_path_not_found, error_path_file_access, error_file_not_found,
     error_path_not_found},
    {host_access_denied, error_permission_denied, error_permission_denied, error_file_already_open,
     error_permission_denied},
    {host_device_unavailable, error_device_unavailable, error_path_file_access,
     error_file_not_found, error_path_file_access},
    {host_io_fault, error_file_not_found, error_path_file_access, error_file_not_found,
     error_path_file_access},
    {host_end_of_file, error_file_not_found, error_path_file_access, error_file_not_found,
     error_path_file_access}, // no error to readers
    {host_bad_device_name, error_bad_file_name, error_path_file_access, error_file_not_found,
     error_path_file_access},
    {host_disk_full, error_disk_full, error_disk_full, error_file_not_found, error_disk_full},
    {host_name_taken, error_file_not_found, error_path_file_access, error_file_not_found,
     error_file_already_exists},
    {host_directory_not_empty, error_file_not_found, error_path_file_access, error_file_not_found,
     error_permission_denied},
    {host_other_failure, error_file_not_found, error_path_file_access, error_file_not_found,
     error_path_file_access},
};

// The row of `code`; an unknown code reads as an unlisted failure.
const host_result_row& host_result_row_of(int32_t code) {
    for (const host_result_row& row : host_result_rows)
        if (row.code == code) return row;
    return host_result_rows[std::size(host_result_rows) - 1];
}
} // namespace

const slots_statement_state& slots_statement = statement_state;

// ---- Opening and closing

int32_t slot_open(const rt_string* name, int32_t access, int32_t lock, int32_t disposition) {
    std::string_view typed = up_to_nul(name);
    // Pending bytes go out first: the open may empty the file they belong to.
    write_out_all();
    int32_t slot = allocate();
    if (slot < 0) return slot;
    open_file& f = slots[slot];
    f.can_read = (access & access_read) != 0;
    f.can_write = (access & access_write) != 0;
    f.deny_read = (lock & lock_deny_read) != 0;
    f.deny_write = (lock & lock_deny_write) != 0;
    if (int port = serial_port_test(typed); port != 0) {
        // Serial ports are not part of this program: a well-formed port name names
        // a device that is not there.
        free_slot(slot);
        return port < 0 ? host_bad_device_name : host_device_unavailable;
    }
    os_handle handle = no_os_handle;
    int32_t code = open_with_fallback(slot, os_path(typed), access, disposition, &handle);
    if (code != host_ok) {
        free_slot(slot);
        return code;
    }
    opened(slot, handle);
    return slot;
}

int32_t slot_open_scratch() {
    int32_t slot = allocate();
    if (slot < 0) return slot;
    os_handle handle = no_os_handle;
    if (int32_t code = os_open_scratch(&handle); code != host_ok) {
        free_slot(slot);
        return code;
    }
    slots[slot].can_read = slots[slot].can_write = true;
    opened(slot, handle);
    return slot;
}

int32_t slot_close(int32_t slot) {
    if (!is_open(slot)) return host_not_open;
    write_out_one(slot);
    // A close reports nothing; a failure of this last write-out goes with the slot.
    int32_t code = 0;
    int64_t stopped_at = 0;
    slot_take_write_failure(slot, &code, &stopped_at);
    give_back(slot);
    free_slot(slot);
    os_close(slots[slot].handle);
    slots[slot].handle = no_os_handle;
    return host_ok;
}

bool slot_is_open(int32_t slot) {
    return is_open(slot);
}

bool slot_can_read(int32_t slot) {
    return is_open(slot) && slots[slot].can_read;
}

bool slot_can_write(int32_t slot) {
    return is_open(slot) && slots[slot].can_write;
}

// ---- Position, size and the end of the file

int64_t slot_size(int32_t slot) {
    if (!is_open(slot)) return host_not_open;
    write_out_file(slot);
    open_file& f = slots[slot];
    if (f.size >= 0) return f.size;
    int64_t size = os_size(f.handle);
    if (size >= 0) f.size = size;
    return size;
}

int64_t slot_position(int32_t slot) {
    if (!is_open(slot)) return host_not_open;
    return slots[slot].position;
}

int32_t slot_seek(int32_t slot, int64_t offset) {
    if (!is_open(slot)) return host_not_open;
    if (offset < 0) return host_negative;
    // Transfers name their offset, so there is no system file pointer to move and
    // nothing to refuse; a position past the end is allowed.
    slots[slot].position = offset;
    return host_ok;
}

int32_t slot_past_size(int32_t slot) {
    if (!is_open(slot)) return host_not_open;
    // Asked after every line a channel reads: a known size with nothing pending on the
    // file answers without a write-out or a system call.
    const open_file& f = slots[slot];
    if (f.size >= 0 && !has_pending_on_file(slot)) return f.position >= f.size ? 1 : 0;
    return f.position >= slot_size(slot) ? 1 : 0;
}

int32_t slot_end_seen(int32_t slot) {
    if (!is_open(slot)) return -1;
    const open_file& f = slots[slot];
    if (f.at_end) return 1;
    if (f.size < 0 || failed_slots > 0 || has_pending_on_file(slot)) return -1;
    return f.position >= f.size ? 1 : 0;
}

int32_t slot_at_end(int32_t slot) {
    if (!is_open(slot)) return host_not_open;
    return slots[slot].at_end ? 1 : 0;
}

void slot_set_at_end(int32_t slot, bool at_end) {
    if (is_open(slot)) slots[slot].at_end = at_end;
}

// ---- Transfers

int32_t slot_write(int32_t slot, int64_t at, const void* bytes, int64_t count) {
    if (!is_open(slot)) return host_not_open;
    open_file& f = slots[slot];
    if (!f.can_write) return host_not_allowed;
    if (count < 0) return host_negative;
    if (at != at_position)
        if (int32_t code = slot_seek(slot, at); code != host_ok) return code;
    if (int32_t code = write_out_file(slot); code != host_ok) return code;
    int64_t moved = 0;
    int32_t code = os_write(f.handle, f.position, bytes, count, &moved);
    wrote(slot, f.position, f.position + moved);
    f.position += moved;
    if (code != host_ok) return code;
    return moved < count ? host_short_write : host_ok;
}

int32_t slot_append_file(int32_t slot, os_handle source, int64_t count) {
    if (!is_open(slot)) return host_not_open;
    open_file& f = slots[slot];
    if (!f.can_write) return host_not_allowed;
    if (count < 0) return host_negative;
    // A failure still to be taken belongs to the next print, which must meet it.
    if (failed_slots > 0) return host_not_allowed;
    if (int32_t code = write_out_file(slot); code != host_ok) return code;
    // Only at the file's end can the bytes be taken back by cutting the file.
    int64_t start = f.position;
    if (slot_size(slot) != start) return host_not_allowed;
    int64_t moved = 0;
    int32_t code = os_copy(source, 0, f.handle, start, count, &moved);
    wrote(slot, start, start + moved);
    if (code == host_ok && moved == count) {
        f.position = start + count;
        return host_ok;
    }
    // The file goes back to its size before: what did arrive is cut off, and with it
    // whatever was reserved past that end, so no slot on the file may count on it.
    os_cut(f.handle, start);
    for_each_slot_on_file(slot, [&](int32_t, open_file& other) {
        forget_read(other);
        other.size = -1;
        other.reserved_start = other.reserved_end = 0;
    });
    unsecured = true;
    return code != host_ok ? code : host_short_write;
}

int32_t slot_read(int32_t slot, int64_t at, void* buffer, int64_t count) {
    last_read_count = 0;
    if (!is_open(slot)) return host_not_open;
    open_file& f = slots[slot];
    if (!f.can_read) return host_not_allowed;
    if (count < 0) return host_negative;
    if (at != at_position)
        if (int32_t code = slot_seek(slot, at); code != host_ok) return code;
    write_out_file(slot);
    int64_t moved = 0;
    int32_t code = cached_read(slot, f.position, buffer, count, &moved);
    f.position += moved;
    last_read_count = moved;
    if (code != host_ok) return code;
    if (moved < count) {
        std::memset(static_cast<uint8_t*>(buffer) + moved, 0, static_cast<size_t>(count - moved));
        f.at_end = true;
        return host_end_of_file;
    }
    f.at_end = false;
    return host_ok;
}

int64_t slot_last_read_count() {
    return last_read_count;
}

slot_bytes slot_peek(int32_t slot) {
    if (!is_open(slot) || !slots[slot].can_read || failed_slots > 0 || has_pending_on_file(slot) ||
        !buffer_of(slots[slot].read_bytes))
        return {};
    open_file& f = slots[slot];
    int64_t end = f.read_start + f.read_length;
    if (f.position < f.read_start || f.position >= end) {
        if (f.read_to_end && f.position == end) return {}; // the end of the file
        fill(slot, f.position, 1);
        end = f.read_start + f.read_length;
        if (f.position < f.read_start || f.position >= end) return {};
    }
    return {f.read_bytes + (f.position - f.read_start), end - f.position};
}

slot_bytes slot_take(int32_t slot, int64_t count) {
    if (!is_open(slot)) return {};
    open_file& f = slots[slot];
    f.position += count;
    f.at_end = false;
    last_read_count = 1; // as the last of `count` one-byte reads, or a look ahead
    note_used(f, f.position - count, f.position);
    int64_t end = f.read_start + f.read_length;
    if (f.position < f.read_start || f.position >= end) return {};
    return {f.read_bytes + (f.position - f.read_start), end - f.position};
}

bool slot_append(int32_t slot, const void* bytes, int64_t count) {
    if (!is_open(slot) || count < 0) return false;
    open_file& f = slots[slot];
    // Joining the slot's pending bytes and fitting behind them, with no other slot's
    // bytes pending on the file: a copy, and nothing else to decide.
    if (!f.can_write || f.write_length == 0 || f.position != f.write_start + f.write_length ||
        f.write_length + count > cache_bytes || (f.shared && pending_slots > 1))
        return false;
    std::memcpy(f.write_bytes + f.write_length, bytes, static_cast<size_t>(count));
    f.write_length += count;
    f.position += count;
    if (!inside_reservation(f)) unsecured = true;
    return true;
}

int32_t slot_write_buffered(int32_t slot, const void* bytes, int64_t count, int64_t* pending_from) {
    if (!is_open(slot)) return host_not_open;
    open_file& f = slots[slot];
    if (!f.can_write) return host_not_allowed;
    if (count < 0) return host_negative;
    int32_t code = host_ok;
    if (count > cache_bytes || !buffer_of(f.write_bytes)) {
        code = slot_write(slot, at_position, bytes, count);
    } else {
        code = buffer_write(slot, f.position, bytes, count);
        if (code == host_ok) f.position += count;
    }
    if (pending_from) *pending_from = f.write_length > 0 ? f.write_start : -1;
    return code;
}

// ---- Pending bytes

int32_t slot_write_out(int32_t slot) {
    if (!is_open(slot)) return host_not_open;
    return write_out_file(slot);
}

int32_t slots_write_out_all() {
    return write_out_all();
}

int32_t slots_secure_pending() {
    unsecured = false;
    int32_t code = host_ok;
    for (int32_t slot = 0; pending_slots > 0 && slot < slot_count; ++slot)
        if (is_open(slot)) code = first_failure(code, secure_one(slot));
    return code;
}

bool slots_write_failed() {
    return failed_slots > 0;
}

bool slots_writes_waiting() {
    return pending_slots > 0 || failed_slots > 0;
}

bool slot_read_needs_write_out(int32_t slot) {
    return failed_slots > 0 || (is_open(slot) && has_pending_on_file(slot));
}

bool slot_take_write_failure(int32_t slot, int32_t* code, int64_t* stopped_at) {
    if (failed_slots == 0 || !is_open(slot) || slots[slot].failed_code == 0) return false;
    open_file& f = slots[slot];
    *code = f.failed_code;
    *stopped_at = f.failed_at;
    f.failed_code = 0;
    --failed_slots;
    return true;
}

int32_t slots_write_out_at_exit() {
    int32_t code = write_out_all();
    for (int32_t slot = 0; slot < slot_count; ++slot)
        if (is_open(slot)) give_back(slot);
    return code;
}

// ---- Names

int32_t delete_matching_files(const rt_string* pattern) {
    write_out_all();
    std::vector<os_handle> held;
    for (int32_t slot = 0; slot < slot_count; ++slot)
        if (slots[slot].in_use) held.push_back(slots[slot].handle);
    return os_delete_matching(os_path(up_to_nul(pattern)), held);
}

std::string system_path_of(const rt_string* name) {
    return os_path(up_to_nul(name));
}

bool same_file_named(const rt_string* first, const rt_string* second) {
    return os_same_file(os_path(up_to_nul(first)), os_path(up_to_nul(second)));
}

// ---- Errors

int32_t open_error_number(int32_t code) {
    return host_result_row_of(code).after_open;
}

int32_t transfer_error_number(int32_t code) {
    return host_result_row_of(code).after_transfer;
}

int32_t deletion_error_number(int32_t code) {
    return host_result_row_of(code).after_deletion;
}

int32_t placing_error_number(int32_t code) {
    return host_result_row_of(code).after_placing;
}

// ---- Seam for tests

slot_snapshot slot_snapshot_of(int32_t slot) {
    if (slot < 0 || slot >= slot_count) return {};
    const open_file& f = slots[slot];
    return {f.serial,    f.in_use,     f.can_read, f.can_write,
            f.deny_read, f.deny_write, f.position, f.at_end};
}

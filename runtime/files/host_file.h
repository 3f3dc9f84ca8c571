// Host file layer: opens, closes, transfers, sizes and deletions over the slot table
// (host_file_table.h). Each slot keeps its own byte position, permissions and
// end-of-file flag; every operation answers with 0 or one of the table's small
// negative codes, which the statement layer translates.
#pragma once
#include "runtime/files/host_file_table.h"
#include "runtime/strings/rt_string.h"

#include <cstdint>
#include <string>

// Opens `name` (code page 437 bytes, up to the first NUL; "/" and "\" separate
// directories). Returns the slot index or a negative code.
int32_t host_open(const rt_string* name, int32_t access, int32_t lock, int32_t disposition);

// Opens a scratch file for reading and writing: a file without a name that nobody
// else sees and that goes with its last handle, for the program's own working data.
// Returns the slot index or a negative code.
int32_t host_open_scratch();

// Releases the slot, frees its channel buffers and closes its file, after writing out
// its pending bytes and giving back the space reserved beyond the file's end.
int32_t host_close(int32_t slot);

// The file's size: asked of the system once, then kept up to date with every write
// made through any slot; host_not_open, host_not_allowed.
int64_t host_size(int32_t slot);

int64_t host_position(int32_t slot);
int32_t host_seek(int32_t slot, int64_t offset);

// Transfers `count` bytes at `at` (or at_position). A write that moves fewer bytes
// gives host_short_write; a read that gets fewer zero-fills the rest, sets at_end and
// gives host_end_of_file. The position advances by the bytes moved in every case.
int32_t host_write(int32_t slot, int64_t at, const void* bytes, int64_t count);
int32_t host_read(int32_t slot, int64_t at, void* buffer, int64_t count);

// A write whose bytes wait in the slot's buffer until a write-out (host_write_out,
// a full buffer, or any read, size query, open, close or deletion that touches the
// file). It reads
// as an unbuffered write at the position, except that a failure of the system write
// surfaces at the write-out: host_take_write_failure then tells it, and the slot
// stands where the unbuffered write would have left it. Gives host_ok or the code of
// an earlier buffered write that failed on its way out now.
int32_t host_write_buffered(int32_t slot, const void* bytes, int64_t count);

// The cheapest buffered write, made in place: room for `count` bytes that join the
// slot's pending bytes and fit behind them, with no write-out on the way, or null
// when the write needs host_write_buffered. The caller writes the bytes there and
// hands them over with host_append_commit (as host_write_buffered would have taken
// them) before any other call touches the slot. Within the slot's write window
// neither costs a call.
uint8_t* host_append_room_asked(int32_t slot, int64_t count);
void host_append_commit_asked(int32_t slot, int64_t count);

// Whether the slot's write window holds room for `count` bytes.
inline bool host_write_window_holds(int32_t slot, int64_t count) {
    if (slot < 0 || slot >= host_slots.count) return false;
    const host_file& f = host_slots.records[slot];
    const host_write_window& w = f.write_window;
    return w.epoch == host_slots.epoch && w.position == f.position && w.end - w.next >= count;
}

inline uint8_t* host_append_room(int32_t slot, int64_t count) {
    if (count >= 0 && host_write_window_holds(slot, count))
        return host_slots.records[slot].write_window.next;
    return host_append_room_asked(slot, count);
}

inline void host_append_commit(int32_t slot, int64_t count) {
    if (!host_write_window_holds(slot, count)) return host_append_commit_asked(slot, count);
    host_file& f = host_slots.records[slot];
    host_write_window& w = f.write_window;
    w.next += count;
    w.position += count;
    *w.pending_length += count;
    f.position += count;
}

// Writes out the pending bytes of every slot on the slot's file, or of every slot.
// The first failure's code, or host_ok.
int32_t host_write_out(int32_t slot);
int32_t host_write_out_all();

// The end of a statement: every slot's pending bytes are made safe from a full disk
// without a system call while they lie in space reserved ahead of them; where space
// cannot be reserved (no room, or a file system that cannot) they are written out
// now, so that a failure is told as at any write-out. The first failure's code.
int32_t host_secure_pending();

// Whether host_secure_pending has anything to do: pending bytes that may lie outside
// reserved space, or a write-out failure not yet taken. Asked at every statement end.
inline bool host_unsecured_writes() {
    return host_slots.unsecured_writes || host_slots.write_failures > 0;
}

// The last write-out when the process ends without closing its files: every slot's
// pending bytes, then the space reserved beyond each file's end given back.
int32_t host_write_out_at_exit();

// Whether any slot holds pending bytes or a failure not yet taken.
bool host_writes_waiting();

// Whether the slot's file has pending bytes, or any slot a failure not yet taken: what
// a read of the file must wait for.
bool host_writes_waiting_for(int32_t slot);

// Whether any slot holds a write-out failure not yet taken.
inline bool host_write_failed() {
    return host_slots.write_failures > 0;
}

// Takes the failure of a write-out of the slot's bytes: the code an unbuffered write
// would have given and the file offset where the bytes stopped.
bool host_take_write_failure(int32_t slot, int32_t* code, int64_t* stopped_at);

// The offset where the slot's pending bytes begin, or -1 when none wait.
int64_t host_pending_from(int32_t slot);

// The text reader's fast path: the bytes cached at the slot's position (0 when none
// can be had without the ordinary host_read), and the advance over `count` of them,
// which leaves the slot as `count` one-byte reads would.
// A run handed out also becomes the slot's read window (host_read_window), which the
// calls below read byte by byte without leaving the caller.
int64_t host_cached_run(int32_t slot, const uint8_t** bytes);
void host_consume(int32_t slot, int64_t count);

// Whether the slot's read window holds the byte at the slot's position.
inline bool host_window_ready(int32_t slot) {
    if (slot < 0 || slot >= host_slots.count) return false;
    const host_file& f = host_slots.records[slot];
    const host_read_window& w = f.window;
    return w.epoch == host_slots.epoch && w.position == f.position && w.next != w.end;
}

// Whether the slot's position lies before the file's known size for certain: its ready
// window holds the byte there, and the size reaches past the window. host_past_size
// would answer 0.
inline bool host_window_before_size(int32_t slot) {
    return host_window_ready(slot) && host_slots.records[slot].window.inside_size;
}

// The byte at the position of a slot whose window is ready.
inline uint8_t host_window_byte(int32_t slot) {
    return *host_slots.records[slot].window.next;
}

// Takes `count` bytes (at least one) of a ready window, as that many one-byte
// host_reads would.
inline void host_window_take(int32_t slot, int64_t count = 1) {
    host_file& f = host_slots.records[slot];
    f.window.next += count;
    f.window.position += count;
    f.position += count;
    f.at_end = 0;
    host_slots.last_read_count = 1;
}

// Steps back over the byte just taken, as host_seek to one before the position would;
// false when the window cannot tell that byte (the caller then seeks).
inline bool host_window_step_back(int32_t slot) {
    if (slot < 0 || slot >= host_slots.count) return false;
    host_file& f = host_slots.records[slot];
    host_read_window& w = f.window;
    if (w.epoch != host_slots.epoch || w.position != f.position || w.next == w.start) return false;
    --w.next;
    --w.position;
    --f.position;
    return true;
}

// Bytes delivered by the most recent host_read.
int64_t host_last_read_count();

// 1 when the position is at or past the size, else 0; host_not_open.
int32_t host_past_size(int32_t slot);

// 1 when at_end is set, else 0; host_not_open.
int32_t host_at_end(int32_t slot);

// Deletes every file that matches `pattern` (* and ? in its last part; directories
// are skipped). 0 when at least one was deleted; host_not_found when nothing was;
// on a refused deletion host_access_denied, on any other failure another code.
int32_t host_delete_matching(const rt_string* pattern);

// The system's path for a typed name, as an open of that name would use it.
std::string host_system_path(const rt_string* name);

// Whether two typed names name the same file, whether or not it exists yet.
bool host_same_file(const rt_string* first, const rt_string* second);

// Runtime error numbers for a failed open and for a failed transfer.
int32_t open_error_number(int32_t code);
int32_t transfer_error_number(int32_t code);

// Host file layer: opens, closes, transfers, sizes and deletions over a table of slots
// (host_file_table.h, inside the layer). Each slot keeps its own byte position,
// permissions and end-of-file flag; every operation answers with 0 or one of the small
// negative codes below, which the statement layer translates.
#pragma once
#include "runtime/strings/rt_string.h"

#include <cstdint>
#include <string>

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
constexpr int32_t host_disk_full = -12;         // no room left on the disk (or in the quota)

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

// Frees an open slot without touching its operating-system file; unbinds its number.
int32_t host_release(int32_t slot);

// The file's size: asked of the system once, then kept up to date with every write
// made through any slot; host_not_open, host_not_allowed.
int64_t host_size(int32_t slot);

int64_t host_position(int32_t slot);
int32_t host_seek(int32_t slot, int64_t offset);

// How many bytes the slot's reader means to read from its position on, when it knows
// (cache_expect_read); a read beyond them is served as any other.
void host_expect_read(int32_t slot, int64_t count);

// Transfers `count` bytes at `at` (or at_position). A write that moves fewer bytes
// gives host_short_write; a read that gets fewer zero-fills the rest, sets at_end and
// gives host_end_of_file. The position advances by the bytes moved in every case.
int32_t host_write(int32_t slot, int64_t at, const void* bytes, int64_t count);
int32_t host_read(int32_t slot, int64_t at, void* buffer, int64_t count);

// A write whose bytes wait in the slot's buffer until a write-out (host_write_out,
// a full buffer, or any read, size query, open, close or deletion that touches the
// file). It reads as an unbuffered write at the position, except that a failure of
// the system write surfaces at the write-out: host_take_write_failure then tells it,
// and the slot stands where the unbuffered write would have left it. A write longer
// than the buffer goes straight to the system. Gives host_ok, the code of the
// unbuffered write, or the code of an earlier buffered write that failed on its way
// out now (the bytes are then not taken).
int32_t host_write_buffered(int32_t slot, const void* bytes, int64_t count);

// Writes out the pending bytes of every slot on the slot's file, or of every slot.
// The first failure's code, or host_ok.
int32_t host_write_out(int32_t slot);
int32_t host_write_out_all();

// The end of a statement: every slot's pending bytes are made safe from a full disk
// without a system call while they lie in space reserved ahead of them; where space
// cannot be reserved (no room, or a file system that cannot) they are written out
// now, so that a failure is told as at any write-out. The first failure's code.
int32_t host_secure_pending();

// The counts the cache keeps of the slots' pending bytes, in its own record: read here,
// written only by host_file_cache.cpp. A statement's end reads them inline.
struct host_write_counts {
    int32_t pending_slots = 0; // slots holding bytes not yet written out
    int32_t failed_slots = 0;  // slots holding a write-out failure not yet taken
    bool unsecured = false;    // pending bytes may lie outside reserved space
};
extern const host_write_counts& host_writes;

// Whether host_secure_pending has anything to do: pending bytes that may lie outside
// reserved space, or a write-out failure not yet taken. Asked at every statement end.
inline bool host_unsecured_writes() {
    return host_writes.unsecured || host_writes.failed_slots > 0;
}

// Whether any slot holds a write-out failure not yet taken.
inline bool host_write_failed() {
    return host_writes.failed_slots > 0;
}

// The last write-out when the process ends without closing its files: every slot's
// pending bytes, then the space reserved beyond each file's end given back.
int32_t host_write_out_at_exit();

// Whether any slot holds pending bytes or a failure not yet taken.
bool host_writes_waiting();

// Whether a read of the slot must wait for a write-out first: its file has pending
// bytes, or some slot a failure not yet taken.
bool host_writes_waiting_for(int32_t slot);

// Takes the failure of a write-out of the slot's bytes: the code an unbuffered write
// would have given and the file offset where the bytes stopped.
bool host_take_write_failure(int32_t slot, int32_t* code, int64_t* stopped_at);

// The offset where the slot's pending bytes begin, or -1 when none wait.
int64_t host_pending_from(int32_t slot);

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

// An absolute path with "." and ".." resolved by their text and repeated separators
// dropped, without asking the system: "/" for the root.
std::string host_lexically_normal(const std::string& absolute);

// Whether two typed names name the same file, whether or not it exists yet.
bool host_same_file(const rt_string* first, const rt_string* second);

// Runtime error numbers for a failed open and for a failed transfer.
int32_t open_error_number(int32_t code);
int32_t transfer_error_number(int32_t code);

// The open files: a table of slots, each one open file with its byte position,
// permissions, end-of-file flag, read cache, write buffer and known size. The record
// of a slot is private to open_files.cpp; this header is its doors. Every door answers
// with 0 or one of the small negative codes below, which the statement layer
// translates (open_error_number, transfer_error_number). Program thread only.
#pragma once
#include "runtime/files/host_files.h"
#include "runtime/strings/rt_string.h"

#include <cstdint>
#include <string>

// Result codes.
constexpr int32_t host_ok = 0;
constexpr int32_t host_short_write = -1;          // a write moved fewer bytes than asked
constexpr int32_t host_not_open = -2;             // the slot holds no open file
constexpr int32_t host_not_allowed = -3;          // direction not allowed, or size/seek refused
constexpr int32_t host_negative = -4;             // negative count or offset
constexpr int32_t host_not_found = -5;            // no such file
constexpr int32_t host_path_not_found = -6;       // a directory of the path is missing
constexpr int32_t host_access_denied = -7;        // refused, read-only, busy, or a directory
constexpr int32_t host_device_unavailable = -8;   // no such device or medium
constexpr int32_t host_io_fault = -9;             // too many files, or a read or write fault
constexpr int32_t host_end_of_file = -10;         // a read ended before its count was complete
constexpr int32_t host_bad_device_name = -11;     // a malformed serial-port name
constexpr int32_t host_disk_full = -12;           // no room left on the device, or over quota
constexpr int32_t host_other_failure = -13;       // an open failure of no class above
constexpr int32_t host_name_taken = -14;          // a new name is another entry's already
constexpr int32_t host_directory_not_empty = -15; // a directory to remove still holds files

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

// ---- Opening and closing

// Opens `name` (code page 437 bytes, up to the first NUL; "/" and "\" separate
// directories). Returns the slot index or a negative code.
int32_t slot_open(const rt_string* name, int32_t access, int32_t lock, int32_t disposition);

// Opens a scratch file for reading and writing: a file without a name that nobody
// else sees and that goes with its last handle, for the program's own working data.
// Returns the slot index or a negative code.
int32_t slot_open_scratch();

// Frees the slot and closes its file, after writing out its pending bytes and giving
// back the space reserved beyond the file's end. A close reports nothing else.
int32_t slot_close(int32_t slot);

bool slot_is_open(int32_t slot);

// Whether the slot may be read / written; false for a slot that is not open.
bool slot_can_read(int32_t slot);
bool slot_can_write(int32_t slot);

// ---- Position, size and the end of the file

// The file's size: asked of the system once, then kept up to date with every write
// made through any slot; host_not_open, host_not_allowed.
int64_t slot_size(int32_t slot);

int64_t slot_position(int32_t slot);

// Moves the position (past the end is allowed); host_not_open, host_negative.
int32_t slot_seek(int32_t slot, int64_t offset);

// 1 when the position is at or past the size, else 0; host_not_open.
int32_t slot_past_size(int32_t slot);

// The end-of-file test of an input channel where it needs nothing written out first:
// 1 when at_end is set or the position is at or past the known size, 0 when it lies
// before it; -1 when only a write-out, or a size asked of the system, can tell
// (nothing pending may be on the file, no write-out failure untaken anywhere).
int32_t slot_end_seen(int32_t slot);

// 1 when at_end is set, else 0; host_not_open. A read that comes up short sets it, a
// read that gets every byte clears it; the text readers set it where they meet the
// end-of-file byte, and clear it where they move the position on their own.
int32_t slot_at_end(int32_t slot);
void slot_set_at_end(int32_t slot, bool at_end);

// ---- Transfers

// Transfers `count` bytes at `at` (or at_position). A write that moves fewer bytes
// gives host_short_write; a read that gets fewer zero-fills the rest, sets at_end and
// gives host_end_of_file. The position advances by the bytes moved in every case.
int32_t slot_write(int32_t slot, int64_t at, const void* bytes, int64_t count);
int32_t slot_read(int32_t slot, int64_t at, void* buffer, int64_t count);

// Bytes delivered by the most recent read.
int64_t slot_last_read_count();

// Bytes the slot's read cache holds from its position on, for a reader that takes
// them one by one in memory: none at the end of the file, after a failed fill, while
// bytes wait to be written out or a write-out failure waits to be taken, and for a
// slot not open for reading (such a reader goes through slot_read, which meets what
// stopped it). Nothing moves. The bytes hold until the next call that touches the slot.
struct slot_bytes {
    const uint8_t* bytes = nullptr;
    int64_t count = 0;
};
slot_bytes slot_peek(int32_t slot);

// Takes the first `count` of the bytes slot_peek or slot_take has just shown, as that
// many one-byte reads would (the position moves on, at_end is cleared), and shows what
// is left of them: no fill, so possibly none.
slot_bytes slot_take(int32_t slot, int64_t count);

// A write at the position whose bytes wait in the slot's buffer until a write-out
// (slot_write_out, a full buffer, or any read, size query, open, close or deletion
// that touches the file). It reads as an unbuffered write at the position, except that
// a failure of the system write surfaces at the write-out: slot_take_write_failure then
// tells it, and the slot stands where the unbuffered write would have left it. A write
// longer than the buffer goes straight to the system. Gives host_ok, the code of the
// unbuffered write, or the code of an earlier buffered write that failed on its way
// out now (the bytes are then not taken). `pending_from`, when given, gets where the
// slot's pending bytes begin afterwards, or -1 when none wait.
int32_t slot_write_buffered(int32_t slot, const void* bytes, int64_t count,
                            int64_t* pending_from = nullptr);

// The bytes of a write at the position taken into the slot's buffer when they join its
// pending bytes and fit behind them with nothing to write out first, as
// slot_write_buffered takes them then; false, with nothing done, otherwise. For a
// printer that puts a statement's items together only where that is the same as
// printing them one by one.
bool slot_append(int32_t slot, const void* bytes, int64_t count);

// Appends the first `count` bytes of the file held open as `source` at the slot's
// position, which must be its file's end: the file's pending bytes are written out
// first (a failure there is kept as at any write-out), then the bytes are copied by the
// system. All or nothing: when they cannot all arrive (a full disk from some byte on,
// a size limit, a failed read of the source), the file is cut back to where they
// began and the slot stands there, its reservations forgotten; the code tells why.
// host_not_allowed, with nothing done, while a write-out failure waits to be taken or
// the position is not the file's end.
int32_t slot_append_file(int32_t slot, os_handle source, int64_t count);

// ---- Pending bytes

// Writes out the pending bytes of every slot on the slot's file, or of every slot.
// The first failure's code, or host_ok.
int32_t slot_write_out(int32_t slot);
int32_t slots_write_out_all();

// The end of a statement: every slot's pending bytes are made safe from a full disk
// without a system call while they lie in space reserved ahead of them; where space
// cannot be reserved (no room, or a file system that cannot) they are written out
// now, so that a failure is told as at any write-out. The first failure's code.
int32_t slots_secure_pending();

// What every statement's end asks of the open files: whether pending bytes may lie
// outside reserved space, and how many write-out failures wait to be taken. Written by
// open_files.cpp alone, and read here without a call: the grid of conversion_bench
// ends 46 million statements, which took 0.03 s more asking through a call.
struct slots_statement_state {
    bool unsecured = false;
    int32_t failed_slots = 0;
};
extern const slots_statement_state& slots_statement;

// Whether slots_secure_pending has anything to do: pending bytes that may lie outside
// reserved space, or a write-out failure not yet taken.
inline bool slots_unsecured_writes() {
    return slots_statement.unsecured || slots_statement.failed_slots > 0;
}

// Whether any slot holds a write-out failure not yet taken.
bool slots_write_failed();

// Whether any slot holds pending bytes or a failure not yet taken.
bool slots_writes_waiting();

// Whether a read of the slot needs a write-out first: its file has pending bytes, or
// some slot a failure not yet taken (which the reader must report before it reads).
bool slot_read_needs_write_out(int32_t slot);

// Takes the failure of a write-out of the slot's bytes: the code an unbuffered write
// would have given and the file offset where the bytes stopped.
bool slot_take_write_failure(int32_t slot, int32_t* code, int64_t* stopped_at);

// The last write-out when the process ends without closing its files: every slot's
// pending bytes, then the space reserved beyond each file's end given back.
int32_t slots_write_out_at_exit();

// ---- Names

// Deletes every file that matches `pattern` (* and ? in its last part; directories
// are skipped). 0 when at least one was deleted; host_not_found when nothing was;
// on a refused deletion host_access_denied, on any other failure another code.
int32_t delete_matching_files(const rt_string* pattern);

// The system's path for a typed name, as an open of that name would use it.
std::string system_path_of(const rt_string* name);

// Whether two typed names name the same file, whether or not it exists yet.
bool same_file_named(const rt_string* first, const rt_string* second);

// ---- Errors

// The runtime error of a result code after an open, after a transfer, after a
// deletion by pattern, and after putting a file in place (a rename, or the directory
// it goes into), from the one table of host results (open_files.cpp).
int32_t open_error_number(int32_t code);
int32_t transfer_error_number(int32_t code);
int32_t deletion_error_number(int32_t code);
int32_t placing_error_number(int32_t code);

// ---- Seam for tests

// What a slot's record holds, as a copy; a slot beyond the table reads as never used.
struct slot_snapshot {
    int64_t serial = 0;
    bool in_use = false;
    bool can_read = false;
    bool can_write = false;
    bool deny_read = false;
    bool deny_write = false;
    int64_t position = 0;
    bool at_end = false;
};
slot_snapshot slot_snapshot_of(int32_t slot);

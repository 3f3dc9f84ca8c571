// Host file layer: the table of open operating-system files. Each slot keeps its own
// byte position, permissions and end-of-file flag; every operation answers with 0 or
// one of the small negative codes below, which the statement layer translates.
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
};

// A fresh zeroed slot with a new serial (not yet in use), or host_io_fault when the
// table cannot grow.
int32_t host_allocate();

bool host_is_open(int32_t slot);

// The record of a slot index below the slot count. Valid until the next open.
host_file& host_record(int32_t slot);

// Frees an open slot without touching its operating-system file; unbinds its number.
int32_t host_release(int32_t slot);

// The layer that binds file numbers to slots: `unbind` is called with a slot's bound
// number whenever the slot is freed (closed, released or a failed open), so that the
// number is free again. The host layer itself knows nothing of file numbers.
void host_set_unbind(void (*unbind)(int32_t file_number));

// Opens `name` (code page 437 bytes, up to the first NUL; "/" and "\" separate
// directories). Returns the slot index or a negative code.
int32_t host_open(const rt_string* name, int32_t access, int32_t lock, int32_t disposition);

// Releases the slot, frees its channel buffers and closes its file.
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
// or any read, size query, open, close or deletion that touches the file). It reads
// as an unbuffered write at the position, except that a failure of the system write
// surfaces at the write-out: host_take_write_failure then tells it, and the slot
// stands where the unbuffered write would have left it. Gives host_ok or the code of
// an earlier buffered write that failed on its way out now.
int32_t host_write_buffered(int32_t slot, const void* bytes, int64_t count);

// Writes out the pending bytes of every slot on the slot's file, or of every slot.
// The first failure's code, or host_ok.
int32_t host_write_out(int32_t slot);
int32_t host_write_out_all();

// Whether any slot holds pending bytes or a failure not yet taken.
bool host_writes_waiting();

// Takes the failure of a write-out of the slot's bytes: the code an unbuffered write
// would have given and the file offset where the bytes stopped.
bool host_take_write_failure(int32_t slot, int32_t* code, int64_t* stopped_at);

// The offset where the slot's pending bytes begin, or -1 when none wait.
int64_t host_pending_from(int32_t slot);

// The text reader's fast path: the bytes cached at the slot's position (0 when none
// can be had without the ordinary host_read), and the advance over `count` of them,
// which leaves the slot as `count` one-byte reads would.
int64_t host_cached_run(int32_t slot, const uint8_t** bytes);
void host_consume(int32_t slot, int64_t count);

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

// Whether two typed names name the same file, whether or not it exists yet.
bool host_same_file(const rt_string* first, const rt_string* second);

// Runtime error numbers for a failed open and for a failed transfer.
int32_t open_error_number(int32_t code);
int32_t transfer_error_number(int32_t code);

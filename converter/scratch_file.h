// The converter's own working data kept outside memory: bytes appended to a scratch
// file without a name (slot_open_scratch) through one block held in memory, and read
// back at any offset. The file is opened when the first block must go out, so data
// that never fills a block costs no file. A failure to keep bytes is not shown when it
// happens, since the bytes may never be wanted (a scene of the template's form reads
// none of them); the first read that wants bytes of a file that lost some raises that
// failure's error, and a read that fails raises its own. So a scene is never written
// from bytes that were lost without a dialog saying so.
#pragma once
#include <cstdint>
#include <vector>

// Bytes held in memory before they go to the file.
constexpr int64_t scratch_block = 64 * 1024;

struct scratch_file {
    int32_t slot = -1;       // the host slot, -1 until a block goes out
    int64_t size = 0;        // bytes appended
    int64_t on_disk = 0;     // bytes sent to the file: those before the block
    std::vector<char> block; // bytes from on_disk on
    int32_t failure = 0;     // the host code of the first transfer that failed; 0 none
};

// Forgets every byte and closes the file.
void scratch_reset(scratch_file& file);

// Forgets every byte but keeps the file, whose space the next appends take again.
void scratch_rewind(scratch_file& file);

// Appends `count` bytes.
void scratch_append(scratch_file& file, const void* bytes, int64_t count);

// Replaces `count` bytes appended earlier, from `at` on.
void scratch_overwrite(scratch_file& file, int64_t at, const void* bytes, int64_t count);

// Reads `count` bytes appended earlier, from `at` on, into `buffer`. False, with the
// runtime error raised in the running statement, when they were lost or cannot be read.
bool scratch_read(scratch_file& file, int64_t at, void* buffer, int64_t count);

// The same read, telling a failure by its host code alone (host_ok when the bytes were
// had): for a reader that falls back on a way of its own, which meets the failure in
// its own statement.
int32_t scratch_fetch(scratch_file& file, int64_t at, void* buffer, int64_t count);

// Scratch files of the converter: a block in memory, the rest on disk through the
// open files, every failure kept and raised by the read that meets it.
#include "converter/scratch_file.h"

#include "runtime/core/rt_error.h"
#include "runtime/files/open_files.h"

#include <algorithm>
#include <cstring>

namespace {
// Only the first code is kept, so a read reports the failure that began the loss and not one that
// followed from it.
void note_failure(scratch_file& file, int32_t code) {
    if (file.failure == 0) file.failure = code;
}

// The block goes to the file; the file is opened for the first.
void send_block(scratch_file& file) {
    if (file.block.empty()) return;
    // A rewound file still has its slot and skips the opening; after a failure no new opening is
    // tried until a rewind or reset clears it.
    if (file.slot < 0 && file.failure == 0) {
        int32_t slot = slot_open_scratch();
        if (slot < 0)
            note_failure(file, slot);
        else
            file.slot = slot;
    }
    auto count = static_cast<int64_t>(file.block.size());
    if (file.slot >= 0 && file.failure == 0) {
        int32_t code = slot_write(file.slot, file.on_disk, file.block.data(), count);
        if (code != host_ok) note_failure(file, code);
    }
    // Counted even when nothing was written: offsets into the block are taken from on_disk, and a
    // read below it then meets the kept failure.
    file.on_disk += count;
    file.block.clear();
}

bool raise(int32_t code) {
    rt_error(transfer_error_number(code));
    return false;
}
} // namespace

void scratch_reset(scratch_file& file) {
    if (file.slot >= 0) slot_close(file.slot);
    file = scratch_file{};
}

void scratch_rewind(scratch_file& file) {
    file.size = file.on_disk = 0;
    file.block.clear();
    file.failure = 0;
}

void scratch_append(scratch_file& file, const void* bytes, int64_t count) {
    const char* from = static_cast<const char*>(bytes);
    file.size += count;
    while (count > 0) {
        if (file.block.capacity() < static_cast<size_t>(scratch_block))
            file.block.reserve(static_cast<size_t>(scratch_block));
        // With 65000 bytes in the block, an append of 1000 puts 536 in, sends the full 65536, and
        // starts the next block with the other 464.
        auto room = static_cast<int64_t>(scratch_block - static_cast<int64_t>(file.block.size()));
        int64_t part = std::min(room, count);
        file.block.insert(file.block.end(), from, from + part);
        from += part;
        count -= part;
        if (static_cast<int64_t>(file.block.size()) == scratch_block) send_block(file);
    }
}

// The range must lie within the bytes already appended, since size and the block's length stay as
// they are.
void scratch_overwrite(scratch_file& file, int64_t at, const void* bytes, int64_t count) {
    const char* from = static_cast<const char*>(bytes);
    if (at < file.on_disk) {
        int64_t part = std::min(count, file.on_disk - at);
        if (file.slot >= 0 && file.failure == 0) {
            int32_t code = slot_write(file.slot, at, from, part);
            if (code != host_ok) note_failure(file, code);
        }
        // Moves on even when the write was skipped, so that the rest still lands at the block's
        // start.
        at += part, from += part, count -= part;
    }
    if (count > 0) std::memcpy(file.block.data() + (at - file.on_disk), from, size_t(count));
}

bool scratch_read(scratch_file& file, int64_t at, void* buffer, int64_t count) {
    int32_t code = scratch_fetch(file, at, buffer, count);
    return code == host_ok || raise(code);
}

// After a failure, bytes still in the block can be read, but no range that starts below on_disk
// can.
int32_t scratch_fetch(scratch_file& file, int64_t at, void* buffer, int64_t count) {
    char* to = static_cast<char*>(buffer);
    if (at < file.on_disk) {
        if (file.failure != 0) return file.failure;
        int64_t part = std::min(count, file.on_disk - at);
        // With no failure kept, bytes below on_disk mean the slot is open. A failed read is not
        // noted, so a later one tries again.
        if (int32_t code = slot_read(file.slot, at, to, part); code != host_ok) return code;
        at += part, to += part, count -= part;
    }
    if (count > 0) std::memcpy(to, file.block.data() + (at - file.on_disk), size_t(count));
    return host_ok;
}

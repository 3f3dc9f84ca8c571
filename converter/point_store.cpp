// The point store: blocks of positions appended to a scratch file, the latest block in
// memory, and lookups through the file layer's read cache. The scratch file is the
// program's own, made for the first whole block: its failures are never shown. When it cannot be
// opened, or a transfer fails, the positions move to memory (as far as they can be read back); when
// even the memory is refused, every point counts as lost, and the scan cuts every polygon as the
// fan from its first corner.
#include "converter/point_store.h"

#include "runtime/files/open_files.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {
constexpr int64_t point_bytes = 3 * sizeof(double);
constexpr size_t block_values = 3 * point_block;
constexpr int64_t every_point = INT64_MAX;

void close_scratch(point_store& store) {
    if (store.slot >= 0) slot_close(store.slot);
    store.slot = -1;
}

void lose_every_point(point_store& store) {
    store.all = {};
    store.lost_from = 0;
    store.lost_to = every_point;
}

void keep_in_memory(point_store& store, const double* values, size_t count) {
    if (store.lost_to == every_point) return;
    try {
        store.all.insert(store.all.end(), values, values + count);
    } catch (const std::bad_alloc&) {
        lose_every_point(store);
    }
}

// The scratch file failed: its blocks are read back into memory as far as they can
// be, then the tail joins them. Points that cannot be read back are lost.
void move_to_memory(point_store& store) {
    try {
        store.all.assign(static_cast<size_t>(3 * store.on_disk), 0.0);
    } catch (const std::bad_alloc&) {
        lose_every_point(store);
    }
    if (store.on_disk > 0 && store.lost_to != every_point) {
        slot_read(store.slot, 0, store.all.data(), store.on_disk * point_bytes);
        int64_t kept = slot_last_read_count() / point_bytes;
        if (kept < store.on_disk) store.lost_from = kept, store.lost_to = store.on_disk;
    }
    close_scratch(store);
    store.in_memory = true;
    keep_in_memory(store, store.tail.data(), store.tail.size());
    store.tail = {};
    store.on_disk = 0;
}
} // namespace

void point_store_reset(point_store& store) {
    close_scratch(store);
    store = point_store{};
    try {
        store.tail.reserve(block_values);
    } catch (const std::bad_alloc&) {
        store.in_memory = true;
    }
}

void point_store_append(point_store& store, const double xyz[3]) {
    ++store.count;
    if (store.in_memory) {
        keep_in_memory(store, xyz, 3);
        return;
    }
    store.tail.insert(store.tail.end(), xyz, xyz + 3); // within the reserved block
    if (store.tail.size() < block_values) return;
    // The scratch file is made for the first whole block, so that a model of fewer
    // points makes none: making and dropping an unnamed file took a one-triangle
    // conversion 0.2 ms of its 3.6 ms (tests/bench/floor_bench.sh).
    if (store.slot < 0 && (store.slot = slot_open_scratch()) < 0) {
        store.slot = -1;
        move_to_memory(store);
        return;
    }
    int64_t bytes = static_cast<int64_t>(block_values * sizeof(double));
    if (slot_write(store.slot, store.on_disk * point_bytes, store.tail.data(), bytes) != host_ok) {
        move_to_memory(store); // the block is still in the tail
        return;
    }
    store.on_disk += point_block;
    store.tail.clear();
}

bool point_store_get(point_store& store, int64_t k, double xyz[3]) {
    int64_t i = k - 1;
    if (i >= store.lost_from && i < store.lost_to) return false;
    const double* values = nullptr;
    if (store.in_memory) {
        values = &store.all[static_cast<size_t>(3 * i)];
    } else if (i >= store.on_disk) {
        values = &store.tail[static_cast<size_t>(3 * (i - store.on_disk))];
    } else {
        if (slot_read(store.slot, i * point_bytes, xyz, point_bytes) == host_ok) return true;
        move_to_memory(store);
        return point_store_get(store, k, xyz);
    }
    std::copy(values, values + 3, xyz);
    return true;
}

void point_store_close(point_store& store) {
    close_scratch(store);
    store = point_store{};
}

// The allocation seam: plain realloc, with a countdown that tests use to make a
// chosen allocation fail.
#include "runtime/core/memory.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<long> successes_left{-1}; // -1: no failure planned
std::atomic<long> failures_left{0};

bool planned_failure() {
    if (successes_left.load(std::memory_order_relaxed) < 0) return false;
    if (successes_left.load(std::memory_order_relaxed) > 0) {
        successes_left.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    if (failures_left.fetch_sub(1, std::memory_order_relaxed) > 1) return true;
    successes_left.store(-1, std::memory_order_relaxed);
    return true;
}
} // namespace

void* memory_resize(void* block, std::size_t bytes) {
    if (planned_failure()) return nullptr;
    return std::realloc(block, bytes ? bytes : 1);
}

void memory_free(void* block) {
    std::free(block);
}

void* memory_zero_alloc(std::size_t bytes) {
    if (planned_failure()) return nullptr;
    // Fresh memory from the system is zero already: calloc leaves it untouched until it
    // is used, where filling it would fault in every page of a large pool at start-up.
    return std::calloc(bytes ? bytes : 1, 1);
}

void memory_fail_after(long skip, long count) {
    failures_left.store(count, std::memory_order_relaxed);
    successes_left.store(skip, std::memory_order_relaxed);
}

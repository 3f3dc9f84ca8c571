// The static pool: a chain of blocks filled bottom-up; a new block is n plus twice
// the previous block's size, and earlier blocks stay valid for ever.
#include "runtime/core/static_pool.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/memory.h"
#include "runtime/core/rt_error.h"

#include <cstddef>

namespace {
constexpr std::size_t first_block_size = 1048576;
unsigned char* block = nullptr;
std::size_t block_size = 0;
std::size_t block_used = 0;

// Each block starts with a link to the one before, so earlier blocks stay reachable
// (they are still in use) rather than looking leaked.
constexpr std::size_t link_size = alignof(std::max_align_t);

bool new_block(std::size_t size) {
    auto* fresh = static_cast<unsigned char*>(memory_zero_alloc(size + link_size));
    if (!fresh) return false;
    *reinterpret_cast<unsigned char**>(fresh) = block;
    block = fresh;
    block_size = size + link_size;
    block_used = link_size;
    return true;
}
} // namespace

void static_pool_init() {
    if (!block && !new_block(first_block_size)) rt_error(error_static_pool_out_of_memory);
}

void* static_alloc(std::size_t n) {
    // Every variable starts on a boundary that suits any type.
    n = (n + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (!block || block_size - block_used < n) {
        if (!new_block(n + 2 * (block ? block_size : first_block_size / 2)))
            rt_error(error_static_pool_out_of_memory);
    }
    void* result = block + block_used;
    block_used += n;
    return result;
}

// Growable memory for the runtime's pools, tables and buffers. Every allocation of
// long-lived storage goes through memory_resize, so a test can make one fail.
#pragma once
#include <cstddef>

// Like realloc: a null block allocates, the result is null on failure and the old
// block then stays valid. A size of 0 is treated as 1.
void* memory_resize(void* block, std::size_t bytes);

// Gives back a block from memory_resize or memory_zero_alloc; null does nothing.
void memory_free(void* block);

// Zero-filled allocation through the same seam.
void* memory_zero_alloc(std::size_t bytes);

// Test seam: the next `count` calls after `skip` successful ones fail.
void memory_fail_after(long skip, long count = 1);

// The static pool: bump allocation of long-lived storage for the program's variables.
// Nothing allocated here is ever released.
#pragma once
#include <cstddef>

// Allocates the first block (1,048,576 bytes). Window thread, at start-up.
void static_pool_init();

// n bytes, zero-filled, never released. Ends the process with critical error 504
// when no memory is left for a new block.
void* static_alloc(std::size_t n);

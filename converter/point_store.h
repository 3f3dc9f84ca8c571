// The positions of the points the scan has read, for cutting polygons in their plane.
// They go to a scratch file on disk in blocks, so that a model of any size adds only
// a block and the file layer's read cache to the memory the conversion needs; the
// latest block stays in memory, where the lookups of a face written among its points
// find them. Without the scratch file the positions are kept in memory.
#pragma once
#include <cstdint>
#include <vector>

// Points per block written to the scratch file (24 bytes each).
constexpr int64_t point_block = 2048;

struct point_store {
    int32_t slot = -1;        // the scratch file, -1 until the first block goes out
    bool in_memory = false;   // every position in `all`: there is no scratch file
    int64_t count = 0;        // points appended
    int64_t on_disk = 0;      // points written to the scratch file: whole blocks
    std::vector<double> tail; // x, y, z of the points after on_disk (a block at most)
    std::vector<double> all;  // x, y, z of every point, when there is no scratch file
    int64_t lost_from = 0;    // points lost_from + 1 .. lost_to could not be kept,
    int64_t lost_to = 0;      // nor read back: their lookups fail
};

// Forgets every point and closes the scratch file; a new one is made for the first
// whole block.
void point_store_reset(point_store& store);

// Appends the next point.
void point_store_append(point_store& store, const double xyz[3]);

// The position of point k (1-based, at most count) into xyz; false when it was lost.
bool point_store_get(point_store& store, int64_t k, double xyz[3]);

// Closes the scratch file and frees the memory.
void point_store_close(point_store& store);

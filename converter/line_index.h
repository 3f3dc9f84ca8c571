// Where the lines of a list's work file begin, so that a Shape's points can be read
// out of the middle of the file: the offset of every stride-th line, taken as the
// scan writes them. The stride starts at 1 and doubles (every other entry dropped)
// whenever the table would pass its bound, so a list of any length costs at most
// the bound, and line k is reached by one seek and fewer than `stride` lines read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Entries a table holds at most: 512 KiB.
constexpr size_t line_index_bound = 64 * 1024;

struct line_index {
    std::vector<int64_t> offsets; // entry j: where line j * stride begins
    int64_t stride = 1;
    int64_t lines = 0; // lines noted
};

// Whether the next line's offset is wanted; the caller then passes it to
// line_index_add, and calls line_index_count for every line either way.
inline bool line_index_wants(const line_index& index) {
    return index.lines % index.stride == 0;
}
void line_index_add(line_index& index, int64_t offset);
inline void line_index_count(line_index& index) {
    ++index.lines;
}

// The nearest line at or before line `k` (0-based, below `lines`) whose offset is
// kept: its number, and its offset into `offset`.
int64_t line_index_before(const line_index& index, int64_t k, int64_t& offset);

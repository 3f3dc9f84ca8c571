// The items (points, texture points or normals) that one Shape's faces use: a bitmap
// over the model's items, and each used item's place among them in the model's order
// (its rank), which is its index in the Shape's own list. The bitmap lies in pages.
// A page the Shape's faces do not touch reads as empty and costs nothing, so a Shape
// costs in proportion to the pages its items fall on, not to the model's size. Up to
// index_set_pages pages stay in memory; a set of more (a model of many millions of
// items) keeps the others in a scratch file and brings them in as they are wanted, so
// that its memory is bounded whatever the model's size.
#pragma once
#include "converter/scratch_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A Shape's faces use stretches of items here and there; a small page keeps what a
// Shape costs close to what it uses.
constexpr int64_t index_page_bits = 4096; // 512 bytes of bitmap a page
constexpr size_t index_set_pages = 2048;  // 1 MiB of bitmap in memory at most

struct index_set_page {
    int64_t page = -1; // the page held here, -1 none
    bool dirty = false;
    bool ranked = false; // word_rank holds this page's counts
    uint64_t words[index_page_bits / 64];
    uint16_t word_rank[index_page_bits / 64]; // bits set before each word
};

struct index_set {
    int64_t items = 0;                // the model's items: the bitmap's length
    uint32_t shape = 0;               // the Shape marking now: 1, 2, ...
    std::vector<uint32_t> page_shape; // by page: the Shape that last touched it
    std::vector<int32_t> page_slot;   // by page: where it is held in memory, -1
    std::vector<uint8_t> page_saved;  // by page: the scratch file holds its bits
    std::vector<int64_t> page_rank;   // by page: items used on the pages before it
    std::vector<int64_t> touched;     // pages the Shape's items fall on, in order once finished
    std::vector<index_set_page> slots;
    size_t next_victim = 0;
    int64_t used = 0; // items used, once finished
    scratch_file file;
};

// Begins a Shape's set over `items` items: every item unused.
void index_set_begin(index_set& set, int64_t items);

// Item k (0-based, below `items`) is used.
void index_set_add(index_set& set, int64_t k);

// Ends the marking: the ranks and `used` are known from here on.
void index_set_finish(index_set& set);

// The rank of item k, which must be used: how many used items come before it.
int64_t index_set_rank(index_set& set, int64_t k);

// A walk over the used items in the model's order.
struct index_set_walk {
    size_t touched = 0; // the page being walked, in `touched`
    int64_t word = 0;   // the word of that page
    uint64_t bits = 0;  // its bits not yet handed out
    bool loaded = false;
};

// Up to `most` further used items of the walk, in order, into `items` (replacing what
// it held); false when none are left.
bool index_set_next(index_set& set, index_set_walk& walk, std::vector<int64_t>& items, size_t most);

// Frees the pages and closes the scratch file.
void index_set_close(index_set& set);

// Shape item sets: pages of bits, held in memory up to a bound, the rest in a scratch
// file; ranks from each page's count and each word's within the page.
#include "converter/index_set.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int64_t page_bytes = index_page_bits / 8;
constexpr int64_t page_words = index_page_bits / 64;

// Bits set in a word, counted in the word itself (the builtin becomes a library call on
// processors the build cannot assume to count them).
inline int bit_count(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// A place in memory for `page`: a new one while there are fewer than the bound, else
// the next in turn, whose page goes to the scratch file first when this Shape marked it.
index_set_page& take_slot(index_set& set, int64_t page) {
    size_t slot;
    if (set.slots.size() < index_set_pages) {
        slot = set.slots.size();
        set.slots.emplace_back();
    } else {
        slot = set.next_victim;
        set.next_victim = (set.next_victim + 1) % set.slots.size();
        index_set_page& held = set.slots[slot];
        auto old = static_cast<size_t>(held.page);
        if (held.dirty && set.page_shape[old] == set.shape) {
            int64_t at = held.page * page_bytes;
            // The file is written in page order as far as this page, so any page's
            // place exists when it is overwritten.
            static const char zeros[page_bytes] = {};
            while (set.file.size < at + page_bytes) scratch_append(set.file, zeros, page_bytes);
            scratch_overwrite(set.file, at, held.words, page_bytes);
            set.page_saved[old] = 1;
        }
        set.page_slot[old] = -1;
    }
    index_set_page& held = set.slots[slot];
    held.page = page;
    held.dirty = false;
    held.ranked = false;
    set.page_slot[static_cast<size_t>(page)] = static_cast<int32_t>(slot);
    return held;
}

// The page brought into memory: read back when this Shape marked it and it went out,
// else empty.
[[gnu::noinline]] index_set_page& bring_in_page(index_set& set, int64_t page) {
    auto p = static_cast<size_t>(page);
    index_set_page& held = take_slot(set, page);
    if (set.page_shape[p] != set.shape || !set.page_saved[p] ||
        !scratch_read(set.file, page * page_bytes, held.words, page_bytes))
        std::memset(held.words, 0, sizeof held.words);
    return held;
}

// The page in memory. Nearly always it is there already, and that test is all a
// Shape's item costs here: kept apart from the bringing in, it is made where the
// items are noted and ranked, not in a call for each. Sterngarten's scene of its 21
// materials converts in 51.0 ms instead of 51.7 ms (medians of 15 runs, pinned to one
// processor).
inline index_set_page& bring_in(index_set& set, int64_t page) {
    int32_t slot = set.page_slot[static_cast<size_t>(page)];
    return slot >= 0 ? set.slots[static_cast<size_t>(slot)] : bring_in_page(set, page);
}

void rank_words(index_set_page& held) {
    int count = 0;
    for (int64_t w = 0; w < page_words; ++w) {
        held.word_rank[w] = static_cast<uint16_t>(count);
        count += bit_count(held.words[w]);
    }
    held.ranked = true;
}
} // namespace

void index_set_begin(index_set& set, int64_t items) {
    if (items != set.items) {
        index_set_close(set);
        set.items = items;
        auto pages = static_cast<size_t>((items + index_page_bits - 1) / index_page_bits);
        set.page_shape.assign(pages, 0);
        set.page_slot.assign(pages, -1);
        set.page_saved.assign(pages, 0);
        set.page_rank.assign(pages, 0);
    }
    ++set.shape;
    set.touched.clear();
    set.used = 0;
}

void index_set_add(index_set& set, int64_t k) {
    int64_t page = k / index_page_bits;
    auto p = static_cast<size_t>(page);
    index_set_page* held;
    if (set.page_shape[p] != set.shape) {
        // The Shape's first item on this page: whatever the page held is another's.
        set.page_shape[p] = set.shape;
        set.page_saved[p] = 0;
        set.touched.push_back(page);
        held = &bring_in(set, page);
        std::memset(held->words, 0, sizeof held->words);
    } else {
        held = &bring_in(set, page);
    }
    int64_t bit = k % index_page_bits;
    held->words[bit / 64] |= uint64_t{1} << (bit % 64);
    held->dirty = true;
    held->ranked = false;
}

void index_set_finish(index_set& set) {
    std::sort(set.touched.begin(), set.touched.end());
    int64_t used = 0;
    for (int64_t page : set.touched) {
        set.page_rank[static_cast<size_t>(page)] = used;
        const index_set_page& held = bring_in(set, page);
        for (int64_t w = 0; w < page_words; ++w) used += bit_count(held.words[w]);
    }
    set.used = used;
}

int64_t index_set_rank(index_set& set, int64_t k) {
    int64_t page = k / index_page_bits;
    index_set_page& held = bring_in(set, page);
    if (!held.ranked) rank_words(held);
    int64_t bit = k % index_page_bits, word = bit / 64;
    return set.page_rank[static_cast<size_t>(page)] + held.word_rank[word] +
           bit_count(held.words[word] & ((uint64_t{1} << (bit % 64)) - 1));
}

bool index_set_next(index_set& set, index_set_walk& walk, std::vector<int64_t>& items,
                    size_t most) {
    items.clear();
    while (items.size() < most && walk.touched < set.touched.size()) {
        int64_t page = set.touched[walk.touched];
        if (!walk.loaded) {
            walk.word = -1, walk.bits = 0, walk.loaded = true;
        }
        while (walk.bits == 0 && ++walk.word < page_words)
            walk.bits = bring_in(set, page).words[walk.word];
        if (walk.bits == 0) {
            ++walk.touched;
            walk.loaded = false;
            continue;
        }
        for (; walk.bits != 0 && items.size() < most; walk.bits &= walk.bits - 1)
            items.push_back(page * index_page_bits + walk.word * 64 + __builtin_ctzll(walk.bits));
    }
    return !items.empty();
}

void index_set_close(index_set& set) {
    scratch_reset(set.file);
    set = index_set{};
}

// Taking, finishing and showing frame slots. The update thread alone moves a slot
// out of the free state and into the ready state; the window thread alone moves
// one into or out of the shown state. A ready slot is the one both may claim, so
// claims of ready slots are compare-and-swaps on the whole tag.
#include "runtime/screen/frame_slots.h"

#include <algorithm>
#include <iterator>

namespace {
uint64_t load_tag(const frame_slot& slot) {
    return slot.tag.load(std::memory_order_acquire);
}

void load_tags(const frame_slots& slots, uint64_t (&tags)[frame_slot_count]) {
    for (int32_t i = 0; i < frame_slot_count; ++i) tags[i] = load_tag(slots.slot[i]);
}

bool same_tags(const uint64_t (&a)[frame_slot_count], const uint64_t (&b)[frame_slot_count]) {
    for (int32_t i = 0; i < frame_slot_count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The index of the slot to build into, as the tags show it; -1 when none.
int32_t choose_slot_to_build(const uint64_t (&tags)[frame_slot_count]) {
    int32_t oldest_ready = -1;
    for (int32_t i = frame_slot_count - 1; i >= 0; --i) {
        if (state_of(tags[i]) == slot_free) return i;
        if (state_of(tags[i]) == slot_ready &&
            (oldest_ready < 0 || sequence_of(tags[i]) < sequence_of(tags[oldest_ready])))
            oldest_ready = i;
    }
    return oldest_ready;
}
} // namespace

int32_t take_slot(frame_slots& slots) {
    // The tags are read one after another, and between two reads the window thread
    // may show a newer frame and free the one it showed before: a look can see a
    // slot as shown just before it is freed and the next one just after it is
    // shown, so finding nothing in one look proves nothing. While the builder is
    // in here a tag only moves on (ready, shown, free) and never back, so two
    // looks in a row that agree saw one moment, and only such a moment refuses.
    // Each other round follows a move of the window thread, at most two a slot,
    // so the loop ends.
    uint64_t tags[frame_slot_count];
    load_tags(slots, tags);
    for (;;) {
        int32_t index = choose_slot_to_build(tags);
        uint64_t building = slot_tag(slots.next_sequence, slot_building);
        if (index >= 0 && slots.slot[index].tag.compare_exchange_strong(
                              tags[index], building, std::memory_order_acq_rel)) {
            ++slots.next_sequence;
            return index;
        }
        uint64_t again[frame_slot_count];
        load_tags(slots, again);
        if (index < 0 && same_tags(tags, again)) return -1;
        std::copy(std::begin(again), std::end(again), std::begin(tags));
    }
}

void finish_slot(frame_slots& slots, int32_t index, bool changed) {
    frame_slot& slot = slots.slot[index];
    uint64_t sequence = sequence_of(slot.tag.load(std::memory_order_relaxed));
    slot.tag.store(slot_tag(sequence, changed ? slot_ready : slot_free), std::memory_order_release);
    slots.latest_pass.store(sequence, std::memory_order_release);
    if (changed) slots.latest_frame.store(sequence, std::memory_order_release);
}

int32_t newest_finished_slot(const frame_slots& slots, int32_t except) {
    int32_t newest = -1;
    uint64_t newest_sequence = 0;
    for (int32_t i = 0; i < frame_slot_count; ++i) {
        uint64_t tag = load_tag(slots.slot[i]);
        uint32_t state = state_of(tag);
        if (i == except || (state != slot_ready && state != slot_shown)) continue;
        if (newest < 0 || sequence_of(tag) > newest_sequence) {
            newest = i;
            newest_sequence = sequence_of(tag);
        }
    }
    return newest;
}

namespace {
// The shown slot and the newest ready slot newer than it, with their tags.
void find_shown_and_newest(const frame_slots& slots, int32_t& shown, int32_t& newest,
                           uint64_t& newest_tag) {
    uint64_t tags[frame_slot_count];
    shown = newest = -1;
    for (int32_t i = 0; i < frame_slot_count; ++i) {
        tags[i] = load_tag(slots.slot[i]);
        if (state_of(tags[i]) == slot_shown) shown = i;
    }
    uint64_t floor = shown < 0 ? 0 : sequence_of(tags[shown]);
    for (int32_t i = 0; i < frame_slot_count; ++i) {
        if (state_of(tags[i]) != slot_ready || sequence_of(tags[i]) <= floor) continue;
        if (newest < 0 || sequence_of(tags[i]) > sequence_of(newest_tag)) {
            newest = i;
            newest_tag = tags[i];
        }
    }
}

// Frees every finished slot older than `sequence` but `keep`.
void free_older(frame_slots& slots, int32_t keep, uint64_t sequence) {
    for (int32_t i = 0; i < frame_slot_count; ++i) {
        if (i == keep) continue;
        uint64_t tag = load_tag(slots.slot[i]);
        if (sequence_of(tag) >= sequence) continue;
        // A shown slot is the window thread's own; a ready one may be taken by the
        // builder at this moment, and then stays its.
        if (state_of(tag) == slot_shown || state_of(tag) == slot_ready)
            slots.slot[i].tag.compare_exchange_strong(tag, slot_tag(sequence_of(tag), slot_free),
                                                      std::memory_order_acq_rel);
    }
}
} // namespace

int32_t show_newest_slot(frame_slots& slots, bool& newer) {
    int32_t shown = -1, newest = -1;
    uint64_t newest_tag = 0;
    find_shown_and_newest(slots, shown, newest, newest_tag);
    newer = false;
    if (newest < 0) return shown;
    uint64_t claimed = slot_tag(sequence_of(newest_tag), slot_shown);
    // The builder may have taken the slot back since it was looked at; the frame
    // shown so far then stays, and a later call shows the newer one.
    if (!slots.slot[newest].tag.compare_exchange_strong(newest_tag, claimed,
                                                        std::memory_order_acq_rel))
        return shown;
    free_older(slots, newest, sequence_of(claimed));
    newer = true;
    return newest;
}

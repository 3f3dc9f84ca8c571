// Taking, finishing and showing frame slots. The update thread alone moves a slot
// out of the free state and into the ready state; the window thread alone moves
// one into or out of the shown state. A ready slot is the one both may claim, so
// claims of ready slots are compare-and-swaps on the whole tag.
#include "runtime/screen/frame_slots.h"

namespace {
uint64_t load_tag(const frame_slot& slot) {
    return slot.tag.load(std::memory_order_acquire);
}

// The index of the slot to build into, with the tag it had when it was chosen.
int32_t choose_slot_to_build(const frame_slots& slots, uint64_t& seen) {
    int32_t oldest_ready = -1;
    for (int32_t i = frame_slot_count - 1; i >= 0; --i) {
        uint64_t tag = load_tag(slots.slot[i]);
        if (state_of(tag) == slot_free) {
            seen = tag;
            return i;
        }
        if (state_of(tag) == slot_ready &&
            (oldest_ready < 0 || sequence_of(tag) < sequence_of(seen))) {
            oldest_ready = i;
            seen = tag;
        }
    }
    return oldest_ready;
}
} // namespace

int32_t take_slot(frame_slots& slots) {
    // A claim fails only when the window thread has just shown the ready slot
    // chosen, which it does at most once per slot; then the choice is made again.
    for (int32_t attempt = 0; attempt <= frame_slot_count; ++attempt) {
        uint64_t seen = 0;
        int32_t index = choose_slot_to_build(slots, seen);
        if (index < 0) return -1;
        uint64_t building = slot_tag(slots.next_sequence, slot_building);
        if (slots.slot[index].tag.compare_exchange_strong(seen, building,
                                                          std::memory_order_acq_rel)) {
            ++slots.next_sequence;
            return index;
        }
    }
    return -1;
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

// The three frame slots that carry finished frames from the update thread, which
// builds them, to the window thread, which shows them. A slot changes hands through
// its state alone: there is no lock.
#pragma once
#include <atomic>
#include <cstdint>

enum slot_state : uint32_t { slot_free = 1, slot_building = 2, slot_ready = 3, slot_shown = 4 };

struct frame_slot {
    // State and sequence number in one word (sequence * 8 + state). The window thread
    // claims a ready slot by comparing both and changing the state in one step, so a
    // slot the builder has meanwhile taken back and refilled with a newer frame is
    // never mistaken for the one that was looked at.
    std::atomic<uint64_t> tag{slot_free};
    // Written only by the update thread while the slot is being built; read by
    // either thread once it is ready or shown.
    uint32_t* pixels = nullptr; // width x height pixels, rows from the top, 0xAARRGGBB
    int32_t width = 0;
    int32_t height = 0;
    uint32_t capacity = 0; // bytes allocated for pixels; the buffer only grows
};

constexpr int32_t frame_slot_count = 3;

struct frame_slots {
    frame_slot slot[frame_slot_count];
    uint64_t next_sequence = 1; // update thread only
    // Sequence number of the latest finished building pass, changed frame or not.
    std::atomic<uint64_t> latest_pass{0};
    // Sequence number of the latest slot made ready: it changes only when a pass
    // drew a new frame, which is when the window has something new to show.
    std::atomic<uint64_t> latest_frame{0};
};

constexpr uint64_t slot_tag(uint64_t sequence, uint32_t state) {
    return sequence * 8 + state;
}
constexpr uint32_t state_of(uint64_t tag) {
    return static_cast<uint32_t>(tag % 8);
}
constexpr uint64_t sequence_of(uint64_t tag) {
    return tag / 8;
}

// Update thread. Takes the free slot with the highest index, else the ready slot
// with the lowest sequence (the oldest unshown frame is overwritten), gives it the
// next sequence number and marks it as being built. -1 only when, at one moment,
// every slot was being built or shown.
int32_t take_slot(frame_slots& slots);

// Update thread. The slot being built becomes ready (`changed`) or free again, and
// its sequence is published as the latest finished pass (and, when ready, as the
// latest frame).
void finish_slot(frame_slots& slots, int32_t index, bool changed);

// Update thread. The ready or shown slot with the highest sequence other than
// `except`, whose pixels a new frame starts from; -1 when there is none.
int32_t newest_finished_slot(const frame_slots& slots, int32_t except);

// Window thread. Makes the newest ready slot newer than the shown one the shown
// slot and frees every finished slot older than it. Returns the shown slot (-1 when
// none) and sets `newer` when it changed.
int32_t show_newest_slot(frame_slots& slots, bool& newer);

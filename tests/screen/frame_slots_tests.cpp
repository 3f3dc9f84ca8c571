// Frame slots: which slot the builder takes, and what showing the newest frame
// frees.
#include "runtime/screen/frame_slots.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Checks the slot hand-over on one thread, either by running take_slot and finish_slot in turn or
// by writing tags directly to set up a situation. A tag packs a sequence number with a state, and
// the two helpers here unpack it. A taken slot is building until finish_slot makes it ready or
// free; show_newest_slot then turns the newest ready slot into the shown one and frees older
// finished ones.
uint32_t state(const frame_slots& slots, int32_t i) {
    return state_of(slots.slot[i].tag.load());
}
uint64_t sequence(const frame_slots& slots, int32_t i) {
    return sequence_of(slots.slot[i].tag.load());
}

TEST(frame_slots, builder_takes_free_slots_from_the_top_then_the_oldest_ready) {
    auto slots = std::make_unique<frame_slots>();
    // Each slot is finished as ready, not free, so the next call has to move down to another one.
    for (int32_t expected : {2, 1, 0}) {
        int32_t taken = take_slot(*slots);
        ASSERT_EQ(taken, expected);
        EXPECT_EQ(state(*slots, taken), slot_building);
        finish_slot(*slots, taken, true);
    }
    EXPECT_EQ(sequence(*slots, 2), 1u);
    EXPECT_EQ(take_slot(*slots), 2); // oldest unshown frame, overwritten
    EXPECT_EQ(sequence(*slots, 2), 4u);
    EXPECT_EQ(slots->latest_pass.load(), 3u); // published when finished only
}

TEST(frame_slots, unchanged_pass_frees_its_slot_and_is_published) {
    auto slots = std::make_unique<frame_slots>();
    int32_t taken = take_slot(*slots);
    // False means that nothing changed: the pass number advances, but no frame is left to show.
    finish_slot(*slots, taken, false);
    EXPECT_EQ(state(*slots, taken), slot_free);
    EXPECT_EQ(slots->latest_pass.load(), 1u);
    EXPECT_EQ(newest_finished_slot(*slots, -1), -1);
}

TEST(frame_slots, latest_frame_follows_ready_slots_only) {
    auto slots = std::make_unique<frame_slots>();
    const struct {
        bool changed;
        uint64_t frame; // latest_frame afterwards
    } passes[] = {{false, 0}, {true, 2}, {false, 2}, {false, 2}, {true, 5}};
    for (const auto& pass : passes) {
        int32_t taken = take_slot(*slots);
        ASSERT_GE(taken, 0);
        finish_slot(*slots, taken, pass.changed);
        EXPECT_EQ(slots->latest_frame.load(), pass.frame);
    }
    EXPECT_EQ(slots->latest_pass.load(), 5u);
}

TEST(frame_slots, no_slot_while_all_are_being_built_or_shown) {
    auto slots = std::make_unique<frame_slots>();
    slots->slot[0].tag = slot_tag(5, slot_shown);
    slots->slot[1].tag = slot_tag(6, slot_building);
    slots->slot[2].tag = slot_tag(7, slot_shown);
    EXPECT_EQ(take_slot(*slots), -1);
}

TEST(frame_slots, showing_the_newest_frees_the_older_frames_only) {
    auto slots = std::make_unique<frame_slots>();
    // Sequence numbers, not slot positions, decide the age: 6 in slot 1 is the newest. Frame 5 is
    // freed without ever being shown.
    slots->slot[0].tag = slot_tag(4, slot_shown);
    slots->slot[1].tag = slot_tag(6, slot_ready);
    slots->slot[2].tag = slot_tag(5, slot_ready);
    bool newer = false;
    EXPECT_EQ(show_newest_slot(*slots, newer), 1);
    EXPECT_TRUE(newer);
    EXPECT_EQ(state(*slots, 0), slot_free);
    EXPECT_EQ(state(*slots, 1), slot_shown);
    EXPECT_EQ(state(*slots, 2), slot_free);

    // Nothing newer: the shown frame stays; a frame being built is left alone.
    slots->slot[2].tag = slot_tag(7, slot_building);
    EXPECT_EQ(show_newest_slot(*slots, newer), 1);
    EXPECT_FALSE(newer);
    EXPECT_EQ(state(*slots, 2), slot_building);
    // A shown slot still counts as finished, while the higher number 7 does not, because it is
    // being built.
    EXPECT_EQ(newest_finished_slot(*slots, -1), 1);
}

TEST(frame_slots, nothing_to_show_before_the_first_frame) {
    auto slots = std::make_unique<frame_slots>();
    // Starts as true so that the call has to clear it even when it finds no frame.
    bool newer = true;
    EXPECT_EQ(show_newest_slot(*slots, newer), -1);
    EXPECT_FALSE(newer);
}
} // namespace

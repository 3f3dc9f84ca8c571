// The display's threads at work: frames handed from a builder to a viewer through
// the slots, and a page written while the builder reads it.
#include "tests/screen/display_test_page.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {
TEST(display_threads, viewer_sees_only_whole_frames_in_order) {
    auto slots = std::make_unique<frame_slots>();
    constexpr int32_t side = 16;
    for (frame_slot& slot : slots->slot) {
        slot.pixels = static_cast<uint32_t*>(std::calloc(side * side, 4));
        slot.width = slot.height = side;
    }
    constexpr uint64_t frames = 20000;
    std::atomic<bool> done{false};
    std::atomic<uint64_t> refused{0};
    std::thread builder([&] {
        for (uint64_t built = 0; built < frames;) {
            // At any one moment at most two slots are shown (the newest and the
            // one the viewer is about to free), so the third is free or ready.
            int32_t index = take_slot(*slots);
            if (index < 0) {
                ++refused;
                continue;
            }
            frame_slot& slot = slots->slot[index];
            auto mark = static_cast<uint32_t>(sequence_of(slot.tag.load()));
            for (int32_t i = 0; i < side * side; ++i) slot.pixels[i] = mark;
            finish_slot(*slots, index, true);
            ++built;
        }
        done = true;
    });
    uint64_t last_shown = 0, views = 0, torn = 0, backwards = 0;
    while (!done.load() || views == 0) {
        bool newer = false;
        int32_t shown = show_newest_slot(*slots, newer);
        if (shown < 0) continue;
        const frame_slot& slot = slots->slot[shown];
        uint64_t mark = sequence_of(slot.tag.load());
        for (int32_t i = 0; i < side * side; ++i) torn += slot.pixels[i] != mark;
        backwards += mark < last_shown;
        last_shown = mark;
        ++views;
    }
    builder.join();
    EXPECT_EQ(refused.load(), 0u);
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(backwards, 0u);
    EXPECT_GT(views, 0u);
    for (frame_slot& slot : slots->slot) std::free(slot.pixels);
}

// The builder looks at the slots one after the other while the viewer keeps
// showing and freeing them, so a look may pass a slot just before it is freed and
// reach the next just after it is shown. With nothing but slot hand-overs on both
// threads such crossings come often; every one must still find a slot.
TEST(display_threads, builder_finds_a_slot_while_the_viewer_keeps_showing) {
    auto slots = std::make_unique<frame_slots>();
    constexpr uint64_t passes = 200000;
    std::atomic<bool> done{false};
    uint64_t refused = 0;
    std::thread builder([&] {
        for (uint64_t pass = 0; pass < passes; ++pass) {
            int32_t index = take_slot(*slots);
            if (index < 0) {
                ++refused;
                continue;
            }
            finish_slot(*slots, index, true);
        }
        done = true;
    });
    uint64_t shown_frames = 0;
    // Once the builder is done its last frame is still ready to show.
    while (!done.load() || shown_frames == 0) {
        bool newer = false;
        show_newest_slot(*slots, newer);
        shown_frames += newer;
    }
    builder.join();
    EXPECT_EQ(refused, 0u);
    EXPECT_GT(shown_frames, 0u);
}

TEST(display_threads, frame_after_the_writes_end_matches_the_page) {
    display_test_page t;
    std::atomic<bool> writing{true};
    std::thread program([&] {
        for (uint32_t n = 0; n < 200000; ++n)
            t.put(n % 80, (n / 80) % 25, static_cast<uint8_t>(n * 13),
                  static_cast<uint8_t>(n % 128));
        writing = false;
    });
    while (writing.load()) t.build();
    program.join();
    t.build();
    EXPECT_EQ(t.pixels_off(), 0);
}
} // namespace

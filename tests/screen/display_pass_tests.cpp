// The update thread's display pass on the display page: auto_display, the frame
// counter, the window woken only for new frames, and frames asked for between
// passes.
#include "runtime/core/flags.h"
#include "runtime/screen/display.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

namespace {
TEST(display_pass, minus_one_asks_for_one_more_frame_then_zero) {
    renderer_init();
    screen_setup();
    const struct { int32_t before, after; } cases[] = {{1, 1}, {-1, 0}, {0, 0}, {2, 2}};
    for (const auto& c : cases) {
        auto_display = c.before;
        uint64_t passes = frame_passes_counted();
        update_thread_frame_pass();
        EXPECT_EQ(auto_display.load(), c.after) << "from " << c.before;
        EXPECT_EQ(frame_passes_counted(), passes + 1); // counted whether built or not
    }
    auto_display = 1;
}
// The display page's cell as the builder reads it.
void put_on_display_page(int32_t column, int32_t row, uint8_t character) {
    const text_page* page = displayed_page();
    shared_store(page->cells[(row * page->width + column) * 2], character);
}

// Runs passes until `passes` more keep the blink and cursor phases of the last one:
// the counter then stays within one eighth.
void ready_for_quiet_passes(uint64_t passes) {
    do update_thread_frame_pass(); // the page as it is now
    while (frame_passes_counted() % 8 == 0 || frame_passes_counted() % 8 + passes > 8);
}

// The redraws asked of the window over `passes` passes.
uint64_t redraws_over_passes(uint64_t passes) {
    uint64_t before = window_redraws_asked();
    for (uint64_t i = 0; i < passes; ++i) update_thread_frame_pass();
    return window_redraws_asked() - before;
}

TEST(display_pass, the_window_is_woken_only_for_a_new_frame) {
    renderer_init();
    screen_setup();
    auto_display = 1;
    ready_for_quiet_passes(6);
    EXPECT_EQ(redraws_over_passes(6), 0u);
    ready_for_quiet_passes(6);
    put_on_display_page(5, 5, 'Q');
    EXPECT_EQ(redraws_over_passes(6), 1u);
}

TEST(display_pass, a_frame_asked_for_is_built_within_the_rest_and_not_counted) {
    renderer_init();
    screen_setup();
    auto_display = 1;
    update_thread_frame_pass();
    const struct {
        int32_t auto_display;
        uint64_t redraws; // asked of the window during the rest
    } cases[] = {{1, 1}, {0, 0}};
    for (const auto& c : cases) {
        auto_display = c.auto_display;
        put_on_display_page(6, 6, static_cast<uint8_t>('a' + c.auto_display));
        uint64_t passes = frame_passes_counted();
        uint64_t redraws = window_redraws_asked();
        ask_for_frame_soon();
        update_thread_rest(16);
        EXPECT_EQ(window_redraws_asked() - redraws, c.redraws) << "auto_display " << c.auto_display;
        EXPECT_EQ(frame_passes_counted(), passes); // the blink keeps its pace
    }
    auto_display = 1;
}
} // namespace

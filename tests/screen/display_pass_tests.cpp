// The update thread's display pass on the display page: auto_display and the
// frame counter.
#include "runtime/frame/flags.h"
#include "runtime/screen/display.h"
#include "runtime/screen/text_page.h"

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
} // namespace

// The window's decisions: placement of the frame, the screen-mode cycle, the
// snap-back to the frame size and when mode requests are carried out.
#include "runtime/screen/window_state.h"

#include <gtest/gtest.h>

namespace {
// Feeds a plain window_state with sizes, requests and made-up clock values, so no window is
// opened. note_client_size reports a size, step_screen_mode or pending_mode asks for a mode, and
// next_window_action carries the request out and returns what the window must do. It holds back
// while a resize is unanswered, until a size report comes or resize_answer_ms has passed.
// place_frame works from the mode and the client size to fit the 640x400 frame.
window_state sized(int32_t mode, bool smooth, int32_t width, int32_t height) {
    window_state w;
    w.mode = mode;
    w.smooth = smooth;
    note_client_size(w, width, height);
    return w;
}

// Mode 0 is windowed, 1 stretched, 2 square pixels. In the expected placement letterbox is 0
// without bars, 1 for bars left and right, 2 for bars above and below.
struct placement_case {
    const char* label;
    int32_t mode;
    bool smooth;
    int32_t client_width, client_height;
    frame_placement expected;
};

// Square pixels take the smaller of the two scales. For 1920x1080 these are 3 and 2.7, so the
// frame is 640 * 2.7 = 1728 wide and half of the remaining 192 gives x = 96. For 1366x768 the
// scale is 1.92 and the width 1228.8 is cut to 1228, so scale_x is worked out again as 1228 / 640.
// An unscaled frame is not smoothed even when smoothing is on.
const placement_case placement_cases[] = {
    {"windowed, frame size", 0, false, 640, 400, {0, 0, 640, 400, 1, 1, 0, false}},
    {"windowed, larger: top-left, unscaled", 0, true, 900, 700, {0, 0, 640, 400, 1, 1, 0, false}},
    {"full screen of the frame size: no smoothing",
     2,
     true,
     640,
     400,
     {0, 0, 640, 400, 1, 1, 0, false}},
    {"stretched", 1, false, 1920, 1080, {0, 0, 1920, 1080, 3, 2.7, 0, false}},
    {"stretched, smoothed", 1, true, 1280, 1024, {0, 0, 1280, 1024, 2, 2.56, 0, true}},
    {"square pixels, wide: bars left and right",
     2,
     false,
     1920,
     1080,
     {96, 0, 1728, 1080, 2.7, 2.7, 1, false}},
    {"square pixels, tall: bars above and below",
     2,
     true,
     1280,
     1024,
     {0, 112, 1280, 800, 2, 2, 2, true}},
    {"square pixels, same shape: stretched",
     2,
     false,
     1280,
     800,
     {0, 0, 1280, 800, 2, 2, 0, false}},
    {"square pixels, width truncated",
     2,
     false,
     1366,
     768,
     {69, 0, 1228, 768, 1228.0 / 640, 1.92, 1, false}},
};

TEST(window_state, places_the_frame_for_each_mode) {
    for (const placement_case& c : placement_cases) {
        SCOPED_TRACE(c.label);
        frame_placement p = place_frame(sized(c.mode, c.smooth, c.client_width, c.client_height));
        const frame_placement& e = c.expected;
        EXPECT_EQ(p.x, e.x);
        EXPECT_EQ(p.y, e.y);
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        EXPECT_DOUBLE_EQ(p.scale_x, e.scale_x);
        EXPECT_DOUBLE_EQ(p.scale_y, e.scale_y);
        EXPECT_EQ(p.letterbox, e.letterbox);
        EXPECT_EQ(p.smooth, e.smooth);
    }
}

// Carries out the pending mode request as the next draw would.
void apply(window_state& w, uint64_t& now) {
    // Moves the clock past the whole wait, so an unanswered resize cannot hold the request back.
    now += resize_answer_ms;
    next_window_action(w, now);
    // Plays the window's answer; w.mode already holds the new mode here.
    note_client_size(w, w.mode == 0 ? 640 : 1920, w.mode == 0 ? 400 : 1080);
}

TEST(window_state, alt_enter_cycles_through_five_modes) {
    window_state w;
    uint64_t now = 0;
    apply(w, now);
    // The sixth step repeats the first, which closes the cycle. Smoothing stays on in window mode,
    // and the step to mode 1 turns it off.
    const struct {
        int32_t mode;
        bool smooth;
    } cycle[] = {{1, false}, {1, true}, {2, false}, {2, true}, {0, true}, {1, false}};
    for (const auto& expected : cycle) {
        step_screen_mode(w);
        apply(w, now);
        EXPECT_EQ(w.mode, expected.mode);
        EXPECT_EQ(w.smooth, expected.smooth);
        EXPECT_EQ(w.pending_mode, -1);
    }
}

TEST(window_state, quick_presses_step_from_the_pending_request) {
    window_state w;
    // The presses ask for 1 plain, 1 smoothed, then 2 plain. Nothing is carried out in between, so
    // mode stays 0.
    for (int32_t press = 0; press < 3; ++press) step_screen_mode(w);
    EXPECT_EQ(w.pending_mode, 2);
    EXPECT_FALSE(w.smooth);
    EXPECT_EQ(w.mode, 0);
}

TEST(window_state, mode_requests_go_to_full_screen_and_back) {
    window_state w = sized(0, false, 640, 400);
    w.pending_mode = 1;
    EXPECT_EQ(next_window_action(w, 0), window_action::enter_full_screen);
    note_client_size(w, 1920, 1080);
    w.pending_mode = 2;
    EXPECT_EQ(next_window_action(w, 0), window_action::none); // already full screen
    // Going from one full-screen mode to another needs no action from the window, yet the mode
    // still changes.
    EXPECT_EQ(w.mode, 2);
    EXPECT_EQ(next_window_action(w, 0), window_action::none); // no snap-back in full screen
    w.pending_mode = 0;
    EXPECT_EQ(next_window_action(w, 0), window_action::leave_full_screen);
    EXPECT_TRUE(w.resize_pending);
}

TEST(window_state, mode_request_waits_for_the_answer_to_a_resize) {
    window_state w; // the first size report has not come yet
    w.pending_mode = 1;
    EXPECT_EQ(next_window_action(w, resize_answer_ms - 1), window_action::none);
    EXPECT_EQ(w.pending_mode, 1);
    note_client_size(w, 640, 400);
    // The clock has not moved since the refusal above, so it is the size report alone that ends
    // the wait.
    EXPECT_EQ(next_window_action(w, resize_answer_ms - 1), window_action::enter_full_screen);
}

TEST(window_state, snap_back_is_asked_once_for_each_size_the_window_takes) {
    window_state w = sized(0, false, 900, 700);
    EXPECT_EQ(next_window_action(w, 1000), window_action::snap_back);
    EXPECT_EQ(next_window_action(w, 1001), window_action::none); // not answered yet
    // Refused without an answer: not asked again, and a mode request gets through.
    EXPECT_EQ(next_window_action(w, 1000 + resize_answer_ms), window_action::none);
    w.pending_mode = 1;
    EXPECT_EQ(next_window_action(w, 1000 + resize_answer_ms), window_action::enter_full_screen);

    // A fresh state, so that the earlier request for 900x700 is forgotten.
    w = sized(0, false, 900, 700);
    EXPECT_EQ(next_window_action(w, 0), window_action::snap_back);
    note_client_size(w, 900, 700); // refused with an answer
    EXPECT_EQ(next_window_action(w, 1), window_action::none);
    note_client_size(w, 800, 600); // a new size is asked back again
    EXPECT_EQ(next_window_action(w, 2), window_action::snap_back);
    note_client_size(w, 640, 400);
    EXPECT_EQ(next_window_action(w, 3), window_action::none);
    // 800x600 was already asked back at time 2, but the window has had the frame size since, so
    // the return to it counts as new.
    note_client_size(w, 800, 600); // and so is a size refused before
    EXPECT_EQ(next_window_action(w, 4), window_action::snap_back);
}

} // namespace

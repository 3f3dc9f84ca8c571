// The display: frames built from the display page on the update thread, shown in
// the window by the window thread, and the window's screen modes.
#pragma once
#include <cstdint>

// Start-up (window thread): glyph tables in their drawing form, palettes.
void renderer_init();

// Update thread, every second pass: build a frame when auto_display asks for one,
// then count the pass.
void update_thread_frame_pass();

// Update thread, in place of a sleep of `ms` between passes: builds a frame at
// once whenever the program asks for one soon (not a counted pass).
void update_thread_rest(int32_t ms);

// Program thread, after a key: the page may have changed, build a frame now.
void ask_for_frame_soon();

// Any thread but the window thread: wakes the window thread to draw (and swap,
// unless paused) the newest frame.
void ask_window_to_redraw();

// Window thread: draw again soon (a screen mode or the end of a pause). Nothing
// before the window exists.
void redraw_window();

// The window's callbacks (window thread; see host_window.h).
void display_frame();
void window_resized(int width, int height);

// Alt+Enter: the next screen mode of the cycle (window thread).
void request_screen_mode();

// Test seam, for probes that watch the display from another thread: the update passes
// counted so far, the redraws asked of the window so far (one per new frame, and
// ask_window_to_redraw's) and the frames put on screen so far.
uint64_t frame_passes_counted();
uint64_t window_redraws_asked();
uint64_t frames_put_on_screen();

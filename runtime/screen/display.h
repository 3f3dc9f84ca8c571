// The display: frames built from the display page on the update thread, shown in
// the window by the window thread, and the window's screen modes.
#pragma once
#include <cstdint>

// Start-up (window thread): glyph tables in their drawing form, palettes.
void renderer_init();

// Update thread, every second pass: build a frame when auto_display asks for one,
// then count the pass.
void update_thread_frame_pass();

// The window's callbacks (window thread; see host_window.h).
void display_frame();
void redisplay_tick(int value);
void window_resized(int width, int height);

// Alt+Enter: the next screen mode of the cycle (window thread).
void request_screen_mode();

// For test probes, which watch the display from another thread: the update passes
// counted so far and the frames put on screen so far.
uint64_t frame_passes_counted();
uint64_t frames_put_on_screen();

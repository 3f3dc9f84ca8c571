// The window on the host: one top-level window with an OpenGL context, its event
// loop, and the few requests the display makes of it. Everything the toolkit does
// happens behind these plain functions; all of them run on the window thread.
#pragma once
#include <cstdint>

// What the window calls back: draw the client area, the client area's new size, the
// close box (the window stays; the program decides what a close means).
struct host_window_hooks {
    void (*draw)();
    void (*resized)(int width, int height);
    void (*close_requested)();
};

// Opens the window of width x height titled `title`, of class "Quillform", with a
// double-buffered RGBA context current on this thread. Without a display or a usable
// display mode the process ends with status 1 after a line on standard error and a
// box that says why.
void host_window_open(int argc, char** argv, int32_t width, int32_t height, const char* title);

// Loads the OpenGL extensions; null when they loaded, else the reason.
const char* host_window_load_gl_extensions();
bool host_window_has_framebuffer_objects();

// Installs the hooks (after host_window_open).
void host_window_set_hooks(const host_window_hooks& hooks);

// Runs the event loop. Never returns: the process ends from another thread.
[[noreturn]] void host_window_run();

// The host's id of the window, for dialogs that should stay above it.
unsigned long host_window_id();

// `fixed`: the window takes width x height only (no sizing border). Otherwise any
// size, as full screen needs: a window manager that honours a fixed size keeps a
// full-screen window at it.
void host_window_size_hints(int32_t width, int32_t height, bool fixed);

void host_window_resize(int32_t width, int32_t height);
void host_window_enter_full_screen();
void host_window_leave_full_screen();

// Asks for a draw call soon; shows what was drawn.
void host_window_post_redisplay();
void host_window_swap_buffers();

// Calls `tick(value)` once after `ms` milliseconds, from the event loop.
void host_window_timer(int32_t ms, void (*tick)(int value), int value);

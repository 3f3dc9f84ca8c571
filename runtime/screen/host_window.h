// The window's size hints to the window manager (host service; X11).
#pragma once
#include <cstdint>

// Window thread, with the window's OpenGL context current. `fixed`: the window
// takes width x height only (no sizing border). Otherwise any size, as full screen
// needs: a window manager that honours a fixed size keeps a full-screen window at it.
void host_window_size_hints(int32_t width, int32_t height, bool fixed);

// Waking the window thread from another thread (host service; X11). The window
// thread sleeps in FreeGLUT's event loop until an event arrives for its window;
// FreeGLUT's redisplay requests may only be made on that thread, so another
// thread sends the window an event of its own instead.
#pragma once

// Window thread, with the window's OpenGL context current. Events sent with
// host_window_wake call `on_wake` on the window thread as they arrive. False when
// no connection for sending could be opened: then nothing is ever sent.
bool host_window_wake_install(void (*on_wake)());

// Any thread but the window thread: sends the window the wake event, on a
// connection of its own. Does nothing before the install.
void host_window_wake();

// Keyboard events: FreeGLUT's key callbacks and the X hooks become key codes; the
// set of keys held down; Break, Pause and Alt+Enter; translation of every other key
// press into a key-queue entry.
#pragma once
#include <cstdint>

// FreeGLUT callbacks (window thread).
void keyboard_pressed(unsigned char character, int x, int y);
void keyboard_released(unsigned char character, int x, int y);
void special_pressed(int key, int x, int y);
void special_released(int key, int x, int y);

// A key code goes down or up (window thread; update thread for lock keys).
void key_down(int32_t code);
void key_up(int32_t code);
bool key_is_held(int32_t code);

// Start-up: the held keys from the host's current key states (window thread).
void keyboard_seed();

// Update thread, on the passes between frame-building passes.
void poll_lock_keys();

// Called once the window exists, with its X display and window: catches the keys
// FreeGLUT does not report (Pause, Break, Shift+Tab).
void keyboard_install_x_hooks(void* display, unsigned long window);

// Keyboard events (placeholder until the keyboard handling lands: keys are ignored).
#include "runtime/screen/keyboard.h"

void keyboard_pressed(unsigned char, int, int) {}
void keyboard_released(unsigned char, int, int) {}
void special_pressed(int, int, int) {}
void special_released(int, int, int) {}
void key_down(int32_t) {}
void key_up(int32_t) {}
bool key_is_held(int32_t) { return false; }
void keyboard_seed() {}
void poll_lock_keys() {}
void keyboard_install_x_hooks(void*, unsigned long) {}

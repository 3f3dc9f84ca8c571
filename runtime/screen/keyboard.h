// Keyboard events: FreeGLUT's key callbacks and the X hooks become key codes; the
// set of keys held down; Break, Pause and Alt+Enter; translation of every other key
// press into a key-queue entry.
#pragma once
#include <cstdint>
#include <vector>

struct host_key_states;

// Key codes with a meaning of their own (characters are 0-255, extended keys are
// scan code x 256).
namespace key_code {
constexpr int32_t delete_key = 0x5300;
constexpr int32_t insert_key = 0x5200;
constexpr int32_t pause_key = 100019;
constexpr int32_t num_lock = 100300;
constexpr int32_t caps_lock = 100301;
constexpr int32_t scroll_lock = 100302;
constexpr int32_t right_shift = 100303;
constexpr int32_t left_shift = 100304;
constexpr int32_t right_ctrl = 100305;
constexpr int32_t left_ctrl = 100306;
constexpr int32_t right_alt = 100307;
constexpr int32_t left_alt = 100308;
constexpr int32_t break_key = 100318;
constexpr int32_t scroll_lock_on = 200011; // held while the state is on
constexpr int32_t insert_on = 200012;
constexpr int32_t carried_zero = 200013; // character 0, which cannot stand for itself
} // namespace key_code

// FreeGLUT callbacks (window thread).
void keyboard_pressed(unsigned char character, int x, int y);
void keyboard_released(unsigned char character, int x, int y);
void special_pressed(int key, int x, int y);
void special_released(int key, int x, int y);

// What those callbacks pass on, given the modifier bits FreeGLUT reported with the
// event (GLUT_ACTIVE_SHIFT, _CTRL, _ALT). Typed characters arrive as Latin-1 and
// become code page 437; one the code page lacks is dropped.
void glut_character_event(unsigned char character, int modifiers, bool press);
void glut_special_event(int key, int modifiers, bool press);

// A key FreeGLUT does not report, recovered from the X events (window thread):
// `code` is what the key means with the modifiers of this event; a release reports
// what its press reported, whatever the modifiers do meanwhile. `keycode` is X's.
void recovered_key_event(int keycode, int32_t code, bool press);

// A key code goes down or up (window thread; update thread for lock keys).
void key_down(int32_t code);
void key_up(int32_t code);
bool key_is_held(int32_t code);

// The held key codes, oldest first (for diagnostics and tests).
std::vector<int32_t> held_keys_in_order();

// Start-up: the held keys from the host's current key states (window thread).
void keyboard_seed();
void keyboard_seed_from(const host_key_states& states);

// Update thread, on the passes between frame-building passes.
void poll_lock_keys();
void apply_lock_states(const host_key_states& states);

// Called once the window exists, with its X display and window: catches the keys
// FreeGLUT does not report (Pause, Break, Shift+Tab, Scroll Lock).
void keyboard_install_x_hooks(void* display, unsigned long window);

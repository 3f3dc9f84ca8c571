// Keyboard events: the host's key events, in the neutral terms below, become key
// codes; the set of keys held down; Break, Pause and Alt+Enter; translation of every
// other key press into a key-queue entry.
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

// The keys a host reports apart from typed characters. `unknown` stands for any
// other (Num Lock, which is polled instead, keypad 5 without Num Lock, Super...).
enum class special_key : uint8_t {
    unknown,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    left,
    up,
    right,
    down,
    page_up,
    page_down,
    home,
    end,
    insert,
    keypad_delete, // the other Delete arrives as the character 127
    left_shift,
    right_shift,
    left_ctrl,
    right_ctrl,
    left_alt,
    right_alt,
};

// Which of Shift, Ctrl and Alt were down when the host reported a key event.
namespace key_modifier {
constexpr int shift = 1;
constexpr int ctrl = 2;
constexpr int alt = 4;
} // namespace key_modifier

// The host's key events (window thread), with the key_modifier bits of the event.
// Typed characters arrive as Latin-1 and become code page 437; one the code page
// lacks is dropped.
void character_key_event(unsigned char character, int modifiers, bool press);
void special_key_event(special_key key, int modifiers, bool press);

// A key the host's toolkit does not report, recovered from the raw key events
// (window thread): `code` is what the key means with the modifiers of this event; a
// release reports what its press reported, whatever the modifiers do meanwhile.
// `keycode` is the host's number of the physical key (0-255).
void recovered_key_event(int keycode, int32_t code, bool press);

// A key code goes down or up (window thread; update thread for lock keys).
void key_down(int32_t code);
void key_up(int32_t code);
bool key_is_held(int32_t code);

// Test seam: the held key codes, oldest first.
std::vector<int32_t> held_keys_in_order();

// Start-up: the held keys from the host's current key states (window thread).
void keyboard_initial_state();
void keyboard_initial_state_from(const host_key_states& states);

// Update thread, on the passes between frame-building passes.
void poll_lock_keys();
void apply_lock_states(const host_key_states& states);

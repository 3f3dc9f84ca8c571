// Keyboard events: the keys held down, the keys with a meaning of their own (Break,
// Pause, Alt+Enter, Insert), the key-queue entry of every other key press, and the
// lock keys, read once at start-up and polled by the update thread.
#include "runtime/screen/keyboard.h"

#include "runtime/charset/code_page.h"
#include "runtime/core/flags.h"
#include "runtime/core/host_keys.h"
#include "runtime/screen/display.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/key_table.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {
using namespace key_code;

// held_keys, in the order the keys went down. The window thread changes it and so
// does the update thread (lock keys), so each change is made whole under a lock.
std::mutex held_lock;
std::vector<int32_t> held_keys;

// Scroll Lock's toggle as the key events flip it: the X indicator does not follow the
// key on common layouts. Window thread writes, update thread applies.
std::atomic<bool> scroll_lock_toggle{false};

// What each X keycode's recovered press reported, so that its release matches.
int32_t recovered_press_code[256] = {};

bool contains(int32_t code) {
    return std::find(held_keys.begin(), held_keys.end(), code) != held_keys.end();
}

// Adds `code` to held_keys; true when it was held already.
bool hold(int32_t code) {
    std::lock_guard<std::mutex> guard(held_lock);
    if (contains(code)) return true;
    held_keys.push_back(code);
    return false;
}

void let_go(int32_t code) {
    std::lock_guard<std::mutex> guard(held_lock);
    std::erase(held_keys, code);
}

bool either_held(int32_t left, int32_t right) {
    std::lock_guard<std::mutex> guard(held_lock);
    return contains(left) || contains(right);
}

bool shift_held() {
    return either_held(left_shift, right_shift);
}
bool ctrl_held() {
    return either_held(left_ctrl, right_ctrl);
}
bool alt_held() {
    return either_held(left_alt, right_alt);
}

bool is_break(int32_t code) {
    return code == break_key || (code == scroll_lock && ctrl_held());
}
bool is_pause(int32_t code) {
    return code == pause_key || (code == num_lock && ctrl_held());
}

// The translation of a press that is neither a system key nor a modifier.
void queue_key_press(int32_t code, bool was_held) {
    bool shift = shift_held(), ctrl = ctrl_held(), alt = alt_held();
    if (code == insert_key && !was_held && !shift && !ctrl && !alt) {
        if (hold(insert_on)) let_go(insert_on);
    }
    std::optional<key_entry> entry =
        translate_key(code == carried_zero ? 0 : code, shift, ctrl, alt);
    // A full queue loses the key without a word, as the PC's keyboard buffer does.
    if (entry) key_queue_append(entry->character, entry->scan);
}

// A key event's modifier state shows which of Shift, Ctrl and Alt are down. One
// held here but up there was let go while another window had the focus (Alt+Tab
// away, say): forget it, or it would change every key typed after coming back.
void release_stale_modifiers(int modifiers) {
    struct modifier {
        int bit;
        int32_t left, right;
    };
    static constexpr modifier modifier_keys[] = {{key_modifier::shift, left_shift, right_shift},
                                                 {key_modifier::ctrl, left_ctrl, right_ctrl},
                                                 {key_modifier::alt, left_alt, right_alt}};
    for (const modifier& m : modifier_keys) {
        if (modifiers & m.bit) continue;
        let_go(m.left);
        let_go(m.right);
    }
}

int32_t special_key_code(special_key key) {
    if (key >= special_key::f1 && key <= special_key::f10)
        return (0x3B + static_cast<int32_t>(key) - static_cast<int32_t>(special_key::f1)) * 256;
    switch (key) {
    case special_key::f11: return 0x8500;
    case special_key::f12: return 0x8600;
    case special_key::left: return 0x4B00;
    case special_key::up: return 0x4800;
    case special_key::right: return 0x4D00;
    case special_key::down: return 0x5000;
    case special_key::page_up: return 0x4900;
    case special_key::page_down: return 0x5100;
    case special_key::home: return 0x4700;
    case special_key::end: return 0x4F00;
    case special_key::insert: return insert_key;
    case special_key::keypad_delete: return delete_key;
    case special_key::left_shift: return left_shift;
    case special_key::right_shift: return right_shift;
    case special_key::left_ctrl: return left_ctrl;
    case special_key::right_ctrl: return right_ctrl;
    case special_key::left_alt: return left_alt;
    case special_key::right_alt: return right_alt;
    default: return 0;
    }
}

void follow_toggle(bool on, int32_t code) {
    if (on == key_is_held(code)) return;
    if (on)
        key_down(code);
    else
        key_up(code);
}
} // namespace

void character_key_event(unsigned char character, int modifiers, bool press) {
    release_stale_modifiers(modifiers);
    int32_t code = character;
    if (modifiers & key_modifier::ctrl) {
        // With Ctrl the host hands over control codes; the key is the letter again.
        if (code == 10)
            code = 13;
        else if (code >= 1 && code <= 26)
            code += (modifiers & key_modifier::shift) ? 64 : 96;
    }
    if (code == 127) {
        code = delete_key;
    } else if (code >= 128) {
        // Latin-1 from the host, code page 437 on the screen.
        code = cp437_from_unicode(static_cast<uint32_t>(code));
        if (code < 0) return;
    }
    if (press)
        key_down(code);
    else
        key_up(code);
}

void special_key_event(special_key key, int modifiers, bool press) {
    int32_t code = special_key_code(key);
    if (code == 0) return;
    // A modifier's own event carries the state from before it changed.
    bool modifier = code >= right_shift && code <= left_alt;
    if (!modifier) release_stale_modifiers(modifiers);
    if (press)
        key_down(code);
    else
        key_up(code);
}

void recovered_key_event(int keycode, int32_t code, bool press) {
    if (keycode < 0 || keycode > 255) return;
    int32_t& pressed = recovered_press_code[keycode];
    if (press) {
        if (code == 0) return;
        // A key held down repeats its press; the toggle flips once per press.
        if (code == scroll_lock && !key_is_held(scroll_lock))
            scroll_lock_toggle.store(!scroll_lock_toggle.load());
        pressed = code;
        key_down(code);
        return;
    }
    if (pressed != 0) code = pressed;
    pressed = 0;
    if (code != 0) key_up(code);
}

void key_down(int32_t code) {
    if (code == 0) code = carried_zero;
    bool was_held = hold(code);
    if (is_break(code)) {
        // This program never takes over closing itself, so Break always ends it.
        end_requested.store(1);
        return;
    }
    if (is_pause(code)) {
        pause_requested.fetch_or(1);
        check_requested.store(1);
        return;
    }
    if (pause_requested.load() & 1) {
        // The key that resumes the program is used up by it.
        pause_requested.fetch_and(static_cast<uint8_t>(~1));
        redraw_window(); // what was drawn while paused is shown now
        return;
    }
    if (code == 13 && alt_held()) {
        request_screen_mode();
        return;
    }
    // Modifier and lock keys give no entry (so the update thread, which only sends
    // lock keys, never writes the queue); the carried character 0 does.
    if (code > 0xFFFF && code != carried_zero) return;
    queue_key_press(code, was_held);
}

void key_up(int32_t code) {
    let_go(code == 0 ? carried_zero : code);
}

bool key_is_held(int32_t code) {
    std::lock_guard<std::mutex> guard(held_lock);
    return contains(code == 0 ? carried_zero : code);
}

std::vector<int32_t> held_keys_in_order() {
    std::lock_guard<std::mutex> guard(held_lock);
    return held_keys;
}

void keyboard_initial_state() {
    keyboard_initial_state_from(host_read_key_states());
}

void keyboard_initial_state_from(const host_key_states& states) {
    scroll_lock_toggle.store(states.scroll_lock);
    if (states.scroll_lock) hold(scroll_lock_on);
    const std::pair<bool, int32_t> pressed_in_order[] = {
        {states.scroll_lock_down, scroll_lock},
        {states.left_shift, left_shift},
        {states.right_shift, right_shift},
        {states.left_ctrl, left_ctrl},
        {states.right_ctrl, right_ctrl},
        {states.left_alt, left_alt},
        {states.right_alt, right_alt},
        {states.caps_lock, caps_lock},
        {states.num_lock, num_lock},
    };
    for (const auto& [down, code] : pressed_in_order)
        if (down) key_down(code);
}

void poll_lock_keys() {
    apply_lock_states(host_read_key_states());
}

void apply_lock_states(const host_key_states& states) {
    // Scroll Lock follows its key events, not the host's indicator.
    bool scroll = scroll_lock_toggle.load();
    if (scroll != key_is_held(scroll_lock_on)) {
        if (scroll)
            hold(scroll_lock_on);
        else
            let_go(scroll_lock_on);
    }
    follow_toggle(states.caps_lock, caps_lock);
    follow_toggle(states.num_lock, num_lock);
}

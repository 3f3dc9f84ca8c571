// Host keyboard state: lock-key toggles and modifier keys held down, asked of the
// display server on a connection that belongs to the calling thread. Everything
// reads as off when there is no display.
#pragma once

struct host_key_states {
    bool caps_lock = false; // toggles
    bool num_lock = false;
    bool scroll_lock = false;
    bool scroll_lock_down = false; // pressed keys
    bool left_shift = false;
    bool right_shift = false;
    bool left_ctrl = false;
    bool right_ctrl = false;
    bool left_alt = false;
    bool right_alt = false;
};

host_key_states host_read_key_states();

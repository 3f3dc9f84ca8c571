// X11 implementation of host_keys.h: XKB named indicators for the lock toggles and
// XQueryKeymap for the keys held down. Each thread opens its own connection once,
// because Xlib connections must not be shared between polling threads here.
#include "runtime/core/host_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {
struct thread_display {
    Display* display = nullptr;
    bool tried = false;
    ~thread_display() {
        if (display) XCloseDisplay(display);
    }
};

Display* own_display() {
    thread_local thread_display connection;
    if (!connection.tried) {
        connection.tried = true;
        connection.display = XOpenDisplay(nullptr);
    }
    return connection.display;
}

bool indicator(Display* display, const char* name) {
    Atom atom = XInternAtom(display, name, False);
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on;
}

bool key_down(Display* display, const char keys[32], KeySym symbol) {
    KeyCode code = XKeysymToKeycode(display, symbol);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}
} // namespace

host_key_states host_read_key_states() {
    host_key_states states;
    Display* display = own_display();
    if (!display) return states;
    states.caps_lock = indicator(display, "Caps Lock");
    states.num_lock = indicator(display, "Num Lock");
    states.scroll_lock = indicator(display, "Scroll Lock");
    char keys[32];
    XQueryKeymap(display, keys);
    states.scroll_lock_down = key_down(display, keys, XK_Scroll_Lock);
    states.left_shift = key_down(display, keys, XK_Shift_L);
    states.right_shift = key_down(display, keys, XK_Shift_R);
    states.left_ctrl = key_down(display, keys, XK_Control_L);
    states.right_ctrl = key_down(display, keys, XK_Control_R);
    states.left_alt = key_down(display, keys, XK_Alt_L);
    states.right_alt = key_down(display, keys, XK_Alt_R);
    return states;
}

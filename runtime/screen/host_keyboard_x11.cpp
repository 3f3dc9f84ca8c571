// The window's keys on X: FreeGLUT's key callbacks, translated into the neutral key
// events, and the keys FreeGLUT does not report (Pause, Break, Shift+Tab, Scroll
// Lock), caught as their events come off the wire and handed on in their own place
// among the keys that FreeGLUT reports.
#include "runtime/screen/host_keyboard.h"

#include "runtime/screen/keyboard.h"

#include <atomic>

// Last: Xlibint.h defines min and max as macros.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlibint.h>
#include <X11/keysym.h>

namespace {
// Fixed before the hooks are installed; the hooks only read them.
Display* key_display = nullptr;
Window key_window = 0;
bool watched_keycode[256] = {};
Bool (*previous_press_converter)(Display*, XEvent*, xEvent*) = nullptr;
Bool (*previous_release_converter)(Display*, XEvent*, xEvent*) = nullptr;

// A watched key event as it came off the wire, with its place among all the key
// events of the window (timestamps cannot tell events apart: keys typed together
// share one).
struct raw_key {
    bool press;
    unsigned keycode;
    unsigned state;
    uint64_t ordinal;
};

// Key events of the window converted so far; written by the hooks only.
std::atomic<uint64_t> key_events_seen{0};

// Written by the hooks, which run with the display lock held and may do no more than
// record (and arm the drain); read on the window thread. Single writer, single reader, no lock.
constexpr uint32_t ring_size = 64;
raw_key ring[ring_size];
std::atomic<uint32_t> ring_head{0};
std::atomic<uint32_t> ring_tail{0};

// Recovered keys wait at most this long when no other key follows them.
constexpr unsigned drain_interval_ms = 10;
// The drain is on FreeGLUT's timer (window thread only): only while keys wait, so
// that an idle window is not woken.
bool drain_armed = false;

void drain_tick(int);

// Hooks run on the window thread, the only reader of FreeGLUT's connection, so
// arming FreeGLUT's timer there (no Xlib call) is safe.
void arm_drain() {
    if (drain_armed) return;
    drain_armed = true;
    glutTimerFunc(drain_interval_ms, drain_tick, 0);
}

bool is_recovered_symbol(KeySym symbol) {
    return symbol == XK_Pause || symbol == XK_Break || symbol == XK_ISO_Left_Tab ||
           symbol == XK_Scroll_Lock;
}

void record(const XKeyEvent& key) {
    if (key.window != key_window) return;
    uint64_t ordinal = key_events_seen.fetch_add(1, std::memory_order_relaxed) + 1;
    if (key.keycode > 255 || !watched_keycode[key.keycode]) return;
    uint32_t tail = ring_tail.load(std::memory_order_relaxed);
    // Full (a key held down on a stalled window thread): the event is lost, as a
    // key is when the key queue is full.
    if (tail - ring_head.load(std::memory_order_acquire) == ring_size) return;
    ring[tail % ring_size] = {key.type == KeyPress, key.keycode, key.state, ordinal};
    ring_tail.store(tail + 1, std::memory_order_release);
    arm_drain();
}

// The event stays in the queue, so its place there tells when its turn has come.
Bool press_hook(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_press_converter(display, event, wire);
    if (keep) record(event->xkey);
    return keep;
}

Bool release_hook(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_release_converter(display, event, wire);
    if (keep) record(event->xkey);
    return keep;
}

// Runs under the display lock inside XCheckIfEvent: counts, never takes.
Bool count_key_event(Display*, XEvent* event, XPointer argument) {
    if ((event->type == KeyPress || event->type == KeyRelease) && event->xkey.window == key_window)
        ++*reinterpret_cast<uint64_t*>(argument);
    return False;
}

// How many of the window's key events have left Xlib's queue: those FreeGLUT has
// taken (the one it is about to report included). The events still queued all came
// after them.
uint64_t key_events_taken() {
    uint64_t queued = 0;
    XEvent unused;
    XCheckIfEvent(key_display, &unused, count_key_event, reinterpret_cast<XPointer>(&queued));
    // No Xlib call runs between the scan and this load, so no event was converted.
    return key_events_seen.load(std::memory_order_relaxed) - queued;
}

int32_t recovered_code(const raw_key& key) {
    KeySym symbol = NoSymbol;
    unsigned modifiers = 0;
    if (!XkbLookupKeySym(key_display, static_cast<KeyCode>(key.keycode), key.state, &modifiers,
                         &symbol))
        return 0;
    switch (symbol) {
    case XK_Pause: return key_code::pause_key;
    case XK_Break: return key_code::break_key; // Ctrl+Pause
    case XK_ISO_Left_Tab: return 9;            // Shift+Tab
    case XK_Scroll_Lock: return key_code::scroll_lock;
    default: return 0; // the same key without the modifier FreeGLUT cannot report
    }
}

// Hands on every recorded key whose event FreeGLUT has taken from the queue: those
// came before the key FreeGLUT is about to report, and after the ones it reported.
void drain_recovered_keys() {
    if (!key_display) return;
    const uint64_t taken = key_events_taken();
    for (;;) {
        uint32_t head = ring_head.load(std::memory_order_relaxed);
        if (head == ring_tail.load(std::memory_order_acquire)) return;
        raw_key key = ring[head % ring_size];
        if (key.ordinal > taken) return;
        ring_head.store(head + 1, std::memory_order_release);
        recovered_key_event(static_cast<int>(key.keycode), recovered_code(key), key.press);
    }
}

// For a recovered key that no other key follows.
void drain_tick(int) {
    drain_armed = false;
    drain_recovered_keys();
    if (ring_head.load(std::memory_order_relaxed) != ring_tail.load(std::memory_order_acquire))
        arm_drain();
}

// The keycodes that carry a recovered key on any level of any group.
void watch_keycodes(Display* display) {
    int first = 0, last = 0, per_keycode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* symbols =
        XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_keycode);
    if (!symbols) return;
    for (int keycode = first; keycode <= last && keycode < 256; ++keycode)
        for (int level = 0; level < per_keycode; ++level)
            if (is_recovered_symbol(symbols[(keycode - first) * per_keycode + level]))
                watched_keycode[keycode] = true;
    XFree(symbols);
}

// FreeGLUT's modifier bits as the neutral ones.
int modifiers_now() {
    int glut = glutGetModifiers();
    return ((glut & GLUT_ACTIVE_SHIFT) ? key_modifier::shift : 0) |
           ((glut & GLUT_ACTIVE_CTRL) ? key_modifier::ctrl : 0) |
           ((glut & GLUT_ACTIVE_ALT) ? key_modifier::alt : 0);
}

special_key neutral_special_key(int key) {
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F12)
        return static_cast<special_key>(static_cast<int>(special_key::f1) + key - GLUT_KEY_F1);
    switch (key) {
    case GLUT_KEY_LEFT: return special_key::left;
    case GLUT_KEY_UP: return special_key::up;
    case GLUT_KEY_RIGHT: return special_key::right;
    case GLUT_KEY_DOWN: return special_key::down;
    case GLUT_KEY_PAGE_UP: return special_key::page_up;
    case GLUT_KEY_PAGE_DOWN: return special_key::page_down;
    case GLUT_KEY_HOME: return special_key::home;
    case GLUT_KEY_END: return special_key::end;
    case GLUT_KEY_INSERT: return special_key::insert;
    case GLUT_KEY_DELETE: return special_key::keypad_delete;
    case GLUT_KEY_SHIFT_L: return special_key::left_shift;
    case GLUT_KEY_SHIFT_R: return special_key::right_shift;
    case GLUT_KEY_CTRL_L: return special_key::left_ctrl;
    case GLUT_KEY_CTRL_R: return special_key::right_ctrl;
    case GLUT_KEY_ALT_L: return special_key::left_alt;
    case GLUT_KEY_ALT_R: return special_key::right_alt;
    default: return special_key::unknown;
    }
}

void character_pressed(unsigned char character, int, int) {
    drain_recovered_keys();
    character_key_event(character, modifiers_now(), true);
}

void character_released(unsigned char character, int, int) {
    drain_recovered_keys();
    character_key_event(character, modifiers_now(), false);
}

void special_pressed(int key, int, int) {
    drain_recovered_keys();
    special_key_event(neutral_special_key(key), modifiers_now(), true);
}

void special_released(int key, int, int) {
    drain_recovered_keys();
    special_key_event(neutral_special_key(key), modifiers_now(), false);
}

void install_x_hooks(Display* display, Window window) {
    key_display = display;
    key_window = window;
    watch_keycodes(display);
    // XESetWireToEvent takes the display lock itself: never call it with the lock held.
    previous_press_converter = XESetWireToEvent(display, KeyPress, press_hook);
    previous_release_converter = XESetWireToEvent(display, KeyRelease, release_hook);
}
} // namespace

void host_keyboard_attach() {
    Display* display = glXGetCurrentDisplay();
    if (display) install_x_hooks(display, glXGetCurrentDrawable());
    glutKeyboardFunc(character_pressed);
    glutKeyboardUpFunc(character_released);
    glutSpecialFunc(special_pressed);
    glutSpecialUpFunc(special_released);
}

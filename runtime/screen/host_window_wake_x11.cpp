// The wake through Xlib: a client message of a type of its own, sent to the window
// on a second connection to the display and recognised, as it comes off the wire on
// FreeGLUT's connection, by a converter hook chained in front of the one before.
// The event is kept, so that FreeGLUT's loop, which may have been about to sleep,
// goes round once more and carries out the redisplay that `on_wake` requested.
#include "runtime/screen/host_window_wake.h"

#include <atomic>
#include <mutex>

#include <GL/glx.h>
// Last: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace {
// Fixed before the hook is installed and read by it with the display lock held.
Window wake_window = 0;
Atom wake_atom = 0;
void (*wake_action)() = nullptr;
Bool (*previous_client_message)(Display*, XEvent*, xEvent*) = nullptr;

std::mutex sending; // the second connection, for whichever thread sends
std::atomic<Display*> sender{nullptr};

Bool wake_hook(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_client_message(display, event, wire);
    const XClientMessageEvent& message = event->xclient;
    if (keep && message.window == wake_window && message.message_type == wake_atom) wake_action();
    return keep;
}
} // namespace

bool host_window_wake_install(void (*on_wake)()) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (!display || !window || sender.load()) return sender.load() != nullptr;
    Display* own = XOpenDisplay(DisplayString(display));
    if (!own) return false;
    wake_window = window;
    wake_atom = XInternAtom(display, "QUILLFORM_WAKE", False);
    wake_action = on_wake;
    // XESetWireToEvent takes the display lock itself.
    previous_client_message = XESetWireToEvent(display, ClientMessage, wake_hook);
    sender.store(own, std::memory_order_release);
    return true;
}

void host_window_wake() {
    Display* own = sender.load(std::memory_order_acquire);
    if (!own) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = wake_window;
    event.xclient.message_type = wake_atom;
    event.xclient.format = 32; // data.l[0] stays 0: never taken for a close request
    std::lock_guard<std::mutex> held(sending);
    // No event mask: the event goes to the client that made the window, FreeGLUT.
    XSendEvent(own, wake_window, False, NoEventMask, &event);
    XFlush(own);
}

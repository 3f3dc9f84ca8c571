// Xlib's thread support: several threads use Xlib at once (the window, message
// boxes, key states), which Xlib allows only when told before its first call.
#include "runtime/program/host_display.h"

#include <X11/Xlib.h>

void host_display_allow_threads() {
    XInitThreads();
}

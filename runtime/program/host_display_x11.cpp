// Xlib's thread support: several threads use Xlib at once (the window, message
// boxes, key states), which Xlib allows only when told before its first call. And
// the display's first answer, which the window's toolkit would only report as a
// bare failure.
#include "runtime/program/host_display.h"

#include <X11/Xlib.h>

#include <cstdlib>

void host_display_allow_threads() {
    XInitThreads();
}

std::string host_display_problem() {
    if (Display* display = XOpenDisplay(nullptr)) {
        XCloseDisplay(display);
        return "";
    }
    const char* name = std::getenv("DISPLAY");
    std::string without = "quillform --batch converts without a display";
    if (!name || !*name) return "no display for the window: DISPLAY is not set; " + without;
    return "cannot open the display '" + std::string(name) + "' for the window; " + without;
}

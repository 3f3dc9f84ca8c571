// The window's size hints through Xlib, on the display and window of the current
// OpenGL context (FreeGLUT's).
#include "runtime/screen/host_window.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

void host_window_size_hints(int32_t width, int32_t height, bool fixed) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (!display || !window) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = fixed ? PMinSize | PMaxSize : 0;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

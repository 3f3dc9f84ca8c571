// The window through FreeGLUT, GLEW and Xlib: the window and its context, the event
// loop, size hints through Xlib, and the X hook that turns the close box into a
// request instead of the end of the window.
#include "runtime/screen/host_window.h"

#include "runtime/core/host_process.h"
#include "runtime/core/message_box.h"
#include "runtime/core/rt_error.h"

#include <GL/glew.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xutil.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unistd.h>

// Last: Xlibint.h defines min and max as macros.
#include <X11/Xlibint.h>

namespace {
host_window_hooks hooks{};

// Read by the close hook, which runs with the display lock held and so may only
// touch plain values fixed before it was installed, and atomics.
Window main_window = 0;
int glut_window = 0; // the toolkit's own number of the window
Atom protocols_atom = 0;
Atom delete_atom = 0;
void (*on_close)() = nullptr;
Bool (*previous_client_message)(Display*, XEvent*, xEvent*) = nullptr;

// FreeGLUT destroys its window when the window manager asks it to close, whatever
// its close action says. The request is swallowed here, as the event comes off the
// wire, and handed to the close hook: the window stays until the process ends. (A
// filter before FreeGLUT's own read would race with it.)
Bool client_message_hook(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_client_message(display, event, wire);
    const XClientMessageEvent& message = event->xclient;
    if (keep && message.window == main_window && message.message_type == protocols_atom &&
        static_cast<Atom>(message.data.l[0]) == delete_atom) {
        if (on_close) on_close();
        return False;
    }
    return keep;
}

void install_close_hook(Display* display) {
    protocols_atom = XInternAtom(display, "WM_PROTOCOLS", False);
    delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // XESetWireToEvent takes the display lock itself.
    previous_client_message = XESetWireToEvent(display, ClientMessage, client_message_hook);
}

// A window that cannot be had ends the start, said where a launcher's user looks too.
[[noreturn]] void window_start_failure(const std::string& problem) {
    report_start_failure("quillform: " + problem, problem, true);
    host_process_end(start_failure_exit_status);
}

// The toolkit names no class: desktops match a window to its launcher and icon by
// WM_CLASS, the desktop entry's StartupWMClass (the message boxes carry the same).
// The toolkit maps its window as it creates it, and a window manager reads the class
// when it takes the window on, so the window is withdrawn and mapped again: the
// class of a window may only change while it is withdrawn.
void set_class_hint(Display* display, Window window) {
    XWithdrawWindow(display, window, DefaultScreen(display));
    XClassHint class_hint{const_cast<char*>("quillform"), const_cast<char*>("Quillform")};
    XSetClassHint(display, window, &class_hint);
    XMapWindow(display, window);
}

void on_glut_error(const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    window_start_failure(text);
}

void draw() {
    if (hooks.draw) hooks.draw();
}
void resized(int width, int height) {
    if (hooks.resized) hooks.resized(width, height);
}

// The program never reads the mouse.
void mouse_button(int, int, int, int) {}
void mouse_motion(int, int) {}
void mouse_wheel(int, int, int, int) {}
} // namespace

void host_window_open(int argc, char** argv, int32_t width, int32_t height, const char* title) {
    glutInitErrorFunc(on_glut_error);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0)
        window_start_failure("the display has no double-buffered RGBA mode with a depth buffer "
                             "for the window");
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glut_window = glutCreateWindow(title);
    main_window = glXGetCurrentDrawable();
    set_class_hint(glXGetCurrentDisplay(), main_window);
    install_close_hook(glXGetCurrentDisplay());
}

const char* host_window_load_gl_extensions() {
    GLenum glew = glewInit();
    if (glew == GLEW_OK) return nullptr;
    return reinterpret_cast<const char*>(glewGetErrorString(glew));
}

bool host_window_has_framebuffer_objects() {
    return glewIsSupported("GL_EXT_framebuffer_object");
}

void host_window_set_hooks(const host_window_hooks& window_hooks) {
    hooks = window_hooks;
    on_close = window_hooks.close_requested;
    glutDisplayFunc(draw);
    glutMouseFunc(mouse_button);
    glutMotionFunc(mouse_motion);
    glutPassiveMotionFunc(mouse_motion);
    glutReshapeFunc(resized);
    glutMouseWheelFunc(mouse_wheel);
}

void host_window_run() {
    glutMainLoop();
    // glutMainLoop does not return; the process ends on the update thread.
    for (;;) pause();
}

unsigned long host_window_id() {
    return main_window;
}

void host_window_size_hints(int32_t width, int32_t height, bool fixed) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (!display || !window) return;
    XSizeHints* size_hints = XAllocSizeHints();
    if (!size_hints) return;
    size_hints->flags = fixed ? PMinSize | PMaxSize : 0;
    size_hints->min_width = size_hints->max_width = width;
    size_hints->min_height = size_hints->max_height = height;
    XSetWMNormalHints(display, window, size_hints);
    XFree(size_hints);
}

void host_window_resize(int32_t width, int32_t height) {
    glutReshapeWindow(width, height);
}

void host_window_enter_full_screen() {
    glutFullScreen();
}

void host_window_leave_full_screen() {
    glutLeaveFullScreen();
}

void host_window_post_redisplay() {
    // By number: the request may come while an event is being converted, when the
    // toolkit's current window is not yet set.
    glutPostWindowRedisplay(glut_window);
}

void host_window_swap_buffers() {
    glutSwapBuffers();
}

void host_window_timer(int32_t ms, void (*tick)(int value), int value) {
    glutTimerFunc(static_cast<unsigned>(ms), tick, value);
}

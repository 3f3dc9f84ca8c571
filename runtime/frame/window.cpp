// The window (steps 11 to 16 of start-up): the FreeGLUT window of 640x400 titled
// "Untitled", GLEW, the callbacks, and the X hook that turns the close box into a
// request instead of the end of the window.
#include "runtime/frame/flags.h"
#include "runtime/frame/host_process.h"
#include "runtime/frame/message_box.h"
#include "runtime/frame/startup.h"
#include "runtime/screen/display.h"
#include "runtime/screen/host_window.h"
#include "runtime/screen/keyboard.h"

#include <GL/glew.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlibint.h>

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr int window_width = 640;
constexpr int window_height = 400;

// Read by the hook, which runs with the display lock held and so may only touch
// plain values fixed before it was installed, and atomics.
Window main_window = 0;
Atom protocols_atom = 0;
Atom delete_atom = 0;
Bool (*previous_client_message)(Display*, XEvent*, xEvent*) = nullptr;

void window_close_requested() { close_requested.fetch_or(1); }

// FreeGLUT destroys its window when the window manager asks it to close, whatever
// its close action says. The request is swallowed here, as the event comes off the
// wire, and becomes bit 0 of close_requested: the window stays until the process
// ends. (A filter before FreeGLUT's own read would race with it.)
Bool client_message_hook(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_client_message(display, event, wire);
    const XClientMessageEvent& message = event->xclient;
    if (keep && message.window == main_window && message.message_type == protocols_atom &&
        static_cast<Atom>(message.data.l[0]) == delete_atom) {
        window_close_requested();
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

void on_glut_error(const char* format, va_list arguments) {
    std::fputs("quillform: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    // No display, or no usable display mode.
    host_process_end(1);
}

// The program never reads the mouse.
void mouse_button(int, int, int, int) {}
void mouse_motion(int, int) {}
void mouse_wheel(int, int, int, int) {}

void register_callbacks() {
    glutDisplayFunc(display_frame);
    glutKeyboardFunc(keyboard_pressed);
    glutKeyboardUpFunc(keyboard_released);
    glutSpecialFunc(special_pressed);
    glutSpecialUpFunc(special_released);
    glutMouseFunc(mouse_button);
    glutMotionFunc(mouse_motion);
    glutPassiveMotionFunc(mouse_motion);
    glutReshapeFunc(window_resized);
    glutMouseWheelFunc(mouse_wheel);
}
} // namespace

void run_window(int argc, char** argv) {
    glutInitErrorFunc(on_glut_error);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(window_width, window_height);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) host_process_end(1);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutCreateWindow("Untitled");
    Display* display = glXGetCurrentDisplay();
    main_window = glXGetCurrentDrawable();
    install_close_hook(display);
    // No sizing border: the window manager is asked for one size only. One that
    // ignores this is answered by the display's snap-back to the frame size.
    host_window_size_hints(window_width, window_height, true);
    keyboard_install_x_hooks(display, main_window);
    message_box_set_owner(main_window);
    window_exists.store(true);
    GLenum glew = glewInit();
    if (glew != GLEW_OK) alert_box(reinterpret_cast<const char*>(glewGetErrorString(glew)));
    if (glewIsSupported("GL_EXT_framebuffer_object")) fbo_supported.store(true);
    register_callbacks();
    glutMainLoop();
    // glutMainLoop does not return; the process ends on the update thread.
    for (;;) pause();
}

// The display (placeholder until the renderer lands: the window is cleared).
#include "runtime/screen/display.h"

#include "runtime/frame/flags.h"
#include "runtime/frame/host_threads.h"

#include <GL/freeglut.h>

void renderer_init() {}

void update_thread_frame_pass() {
    int32_t last_frame = -1;
    auto_display.compare_exchange_strong(last_frame, 0);
}

void display_frame() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

void redisplay_tick(int) {
    glutPostRedisplay();
    host_sleep_ms(4);
    glutTimerFunc(1000 / 60 - 4, redisplay_tick, 0);
}

void window_resized(int, int) {}

void request_screen_mode() {}

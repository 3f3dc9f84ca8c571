// The program's entry point: the runtime starts the converter on its program thread.
#include "converter/converter_main.h"
#include "runtime/program/startup.h"

#include <X11/Xlib.h>

int main(int argc, char** argv) {
    // Several threads use Xlib (the window, message boxes, key states).
    XInitThreads();
    runtime_main(argc, argv, converter_main);
}

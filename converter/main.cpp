// The program's entry point: the runtime starts the converter on its program thread.
#include "converter/converter_main.h"
#include "runtime/program/host_display.h"
#include "runtime/program/startup.h"

int main(int argc, char** argv) {
    host_display_allow_threads();
    runtime_main(argc, argv, converter_main);
}

// A test program on the real runtime and window with a scripted program thread in
// place of the converter. Its first argument chooses the script:
//   idle   statements that do nothing, until the program is closed;
//   error  error 53 at line 65 (the error dialog), then idle statements.
#include "runtime/frame/flags.h"
#include "runtime/frame/host_threads.h"
#include "runtime/frame/rt_error.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/statement.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {
void idle_statements() {
    for (;;) {
        host_sleep_ms(10);
        if (check_requested.load()) statement_check(66);
    }
}

void probe_program() {
    if (command_line_text() == "error") {
        rt_error(53);
        statement_check(65);
        std::fputs("continued after line 65\n", stderr);
    }
    idle_statements();
}
} // namespace

int main(int argc, char** argv) {
    XInitThreads();
    runtime_main(argc, argv, probe_program);
}

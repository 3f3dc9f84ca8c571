// A test program on the real runtime and window with a scripted program thread in
// place of the converter. Its first argument chooses the script:
//   idle   statements that do nothing, until the program is closed;
//   error  error 53 at line 65 (the error dialog), then idle statements;
//   keys   takes keys with take_key and prints each one's bytes ("key 0 72"); the
//          statement check between polls prints "check" and, if it returns,
//          "resumed" (Pause holds it there).
#include "runtime/frame/flags.h"
#include "runtime/frame/host_threads.h"
#include "runtime/frame/rt_error.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/statement.h"
#include "runtime/screen/key_queue.h"
#include "runtime/strings/rt_string.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {
void idle_statements() {
    for (;;) {
        host_sleep_ms(10);
        if (check_requested.load()) statement_check(66);
    }
}

void key_statements() {
    for (;;) {
        int32_t mark = temp_mark();
        rt_string* key = take_key();
        if (key->length > 0) {
            std::fputs("key", stderr);
            for (int i = 0; i < key->length; ++i) std::fprintf(stderr, " %d", key->text[i]);
            std::fputc('\n', stderr);
        }
        temp_cleanup(mark, 0);
        host_sleep_ms(10);
        if (check_requested.load()) {
            std::fputs("check\n", stderr);
            statement_check(67);
            std::fputs("resumed\n", stderr);
        }
    }
}

void probe_program() {
    if (command_line_text() == "keys") key_statements();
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

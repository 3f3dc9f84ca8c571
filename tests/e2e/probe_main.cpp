// A test program on the real runtime and window with a scripted program thread in
// place of the converter. Its first argument chooses the script:
//   idle   statements that do nothing, until the program is closed;
//   error  error 53 at line 65 (the error dialog), then idle statements;
//   keys   takes keys with take_key and prints each one's bytes ("key 0 72"); the
//          statement check between polls prints "check" and, if it returns,
//          "resumed" (Pause holds it there);
//   page   the known page of known_page.h on the display, "page shown" once two
//          frames of it are on screen; then each line of standard input is
//          answered with "done <n>" once two more frames, asked for after the line
//          was read, are on screen. Idle
//          statements after the end of the input.
//   still  the known page as in "page", then no more frames are built (auto_display
//          0): "page still" once the builder has stopped; then idle statements.
//   input  three line input statements as the converter makes them: a name, then a
//          16-bit number, each printed once read ("name <text>", "number <n>"),
//          then a third name that only Ctrl+Break or the close box ends.
// With the argument "expected-page" it only writes the known page's expected
// picture to standard output; with "expected-text", the picture of the 25 rows of
// text on its standard input, light grey on black.
#include "tests/e2e/known_page.h"

#include "runtime/core/flags.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/rt_error.h"
#include "runtime/program/host_display.h"
#include "runtime/program/startup.h"
#include "runtime/screen/display.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/line_input.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"

#include <cstdio>
#include <cstring>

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

// The window draws only when asked, so each frame is asked for: each one is drawn
// after the call began.
void wait_for_frames_on_screen(uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t target = frames_put_on_screen() + 1;
        ask_window_to_redraw();
        while (frames_put_on_screen() < target) host_sleep_ms(5);
    }
}

void show_known_page() {
    const text_page* page = displayed_page();
    for (int32_t row = 0; row < 25; ++row) {
        for (int32_t column = 0; column < 80; ++column) {
            uint8_t* cell = page->cells + (row * 80 + column) * 2;
            shared_store(cell[0], known_character(column, row));
            shared_store(cell[1], known_attribute(column, row));
        }
    }
    // Two passes: the second began after the last write.
    uint64_t passes = frame_passes_counted() + 2;
    while (frame_passes_counted() < passes) host_sleep_ms(5);
    wait_for_frames_on_screen(2);
    std::fputs("page shown\n", stderr);
}

void answer_lines() {
    char line[64];
    for (int answered = 1; std::fgets(line, sizeof line, stdin); ++answered) {
        wait_for_frames_on_screen(2);
        std::fprintf(stderr, "done %d\n", answered);
    }
}

// One question: the prompt, "? " and the line editor, then the converter's check.
void ask(const char* question, void* variable, uint32_t type_word) {
    print_text(literal(question), true);
    print_text(literal("? "), false);
    set_input_target(1, variable, type_word);
    line_input(1, true);
    if (stop_requested.load()) stop_program_thread();
}

void input_statements() {
    rt_string* name = string_new(0, false);
    ask("Name?", name, 0x40000000);
    std::fprintf(stderr, "name %.*s\n", static_cast<int>(name->length), name->text);
    int16_t number = 0;
    ask("Number?", &number, 16);
    std::fprintf(stderr, "number %d\n", number);
    ask("Again?", name, 0x40000000);
    std::fputs("third answer read\n", stderr);
}

void probe_program() {
    if (command_line_text() == "input") input_statements();
    if (command_line_text() == "keys") key_statements();
    if (command_line_text() == "still") {
        show_known_page();
        auto_display.store(0);
        // Two passes: the second began after the store, and built nothing.
        uint64_t passes = frame_passes_counted() + 2;
        while (frame_passes_counted() < passes) host_sleep_ms(5);
        std::fputs("page still\n", stderr);
    }
    if (command_line_text() == "page") {
        show_known_page();
        answer_lines();
    }
    if (command_line_text() == "error") {
        rt_error(53);
        statement_check(65);
        std::fputs("continued after line 65\n", stderr);
    }
    idle_statements();
}
void write_text_rows_picture() {
    static char lines[25][128] = {};
    const char* rows[25];
    for (int row = 0; row < 25; ++row) {
        if (!std::fgets(lines[row], sizeof lines[row], stdin)) lines[row][0] = 0;
        lines[row][std::strcspn(lines[row], "\n")] = 0;
        rows[row] = lines[row];
    }
    write_text_picture(stdout, rows);
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "expected-page") == 0) {
        write_expected_page(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "expected-text") == 0) {
        write_text_rows_picture();
        return 0;
    }
    host_display_allow_threads();
    runtime_main(argc, argv, probe_program);
}

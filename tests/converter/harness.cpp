// The headless harness. The child process starts the runtime headless, moves to the
// run's directory before any file is named, stands in for the window thread by
// typing into the key queue, and reports the screen and the boxes through a pipe
// just before the process ends.
#include "tests/converter/harness.h"

#include "converter/converter_main.h"
#include "runtime/frame/flags.h"
#include "runtime/frame/host_process.h"
#include "runtime/frame/host_threads.h"
#include "runtime/program/startup.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/text_page.h"

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {
int report_fd = -1;

std::string page_row(const text_page& page, int row) {
    std::string text;
    for (int column = 0; column < page.width; ++column)
        text += static_cast<char>(shared_load(page.cells[(row * page.width + column) * 2]));
    return text;
}

void write_all(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(report_fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// How the end came, the rows, then the boxes; each field ended by a NUL byte.
void report(int) {
    const text_page& page = *displayed_page();
    std::string out = close_requested.load() ? "close" : "program";
    out += '\0';
    for (int row = 0; row < page.height; ++row) out += page_row(page, row) + '\0';
    out += std::string("\x01") + '\0';
    for (const shown_box& box : shown_boxes()) out += box.title + '\0' + box.text + '\0';
    write_all(out);
}

void type(const std::string& keys) {
    for (char key : keys)
        while (!key_queue_append(static_cast<uint8_t>(key), 0)) host_sleep_ms(1);
}

bool bottom_row_reads(const char* text) {
    const text_page& page = *displayed_page();
    return page_row(page, page.height - 1).rfind(text, 0) == 0;
}

[[noreturn]] void child(const converter_run& run) {
    answer_boxes(run.box_answers);
    host_set_end_observer(report);
    if (run.child_setup) run.child_setup();
    char name[] = "quillform";
    char* argv[] = {name, nullptr};
    runtime_start_headless(1, argv, converter_main);
    if (chdir(run.directory.c_str()) != 0) _exit(90);
    for (size_t i = 0; i < run.answers.size(); ++i) {
        if (static_cast<int>(i) == run.close_after_answers) break;
        type(run.answers[i] + '\r');
    }
    if (run.close_after_answers >= 0) {
        host_sleep_ms(200);
        close_requested.fetch_or(1);
    } else if (run.press_key_at_end || run.close_at_prompt) {
        while (!bottom_row_reads("Press any key to continue")) host_sleep_ms(5);
        host_sleep_ms(run.close_at_prompt ? 300 : 50);
        if (run.close_at_prompt) {
            close_requested.fetch_or(1);
        } else {
            // The program end first drops the keys typed before it, and on a loaded
            // machine the prompt can show well before that: a key lost so is typed again.
            for (;;) {
                type(" ");
                host_sleep_ms(1000);
            }
        }
    }
    for (;;) host_sleep_ms(100);
}

std::vector<std::string> split_fields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(text.substr(start, end - start));
    return fields;
}
} // namespace

converter_outcome run_converter(const converter_run& run) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        report_fd = pipe_fds[1];
        child(run);
    }
    close(pipe_fds[1]);
    std::string reported;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    converter_outcome outcome;
    if (WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
    std::vector<std::string> fields = split_fields(reported);
    if (fields.empty()) return outcome;
    outcome.ended_by_close = fields[0] == "close";
    size_t i = 1;
    for (; i < fields.size() && fields[i] != "\x01"; ++i) outcome.rows.push_back(fields[i]);
    for (++i; i + 1 < fields.size(); i += 2)
        outcome.boxes.push_back({fields[i], fields[i + 1], box_buttons::yes_no});
    return outcome;
}

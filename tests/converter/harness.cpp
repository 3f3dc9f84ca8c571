// The headless harness. The child process starts the runtime headless, moves to the
// run's directory before any file is named, stands in for the window thread by
// typing into the key queue, and reports the screen and the boxes through a pipe
// just before the process ends.
#include "tests/converter/harness.h"

#include "converter/converter_main.h"
#include "runtime/core/flags.h"
#include "runtime/core/host_process.h"
#include "runtime/core/host_threads.h"
#include "runtime/program/batch_mode.h"
#include "runtime/program/conversion_options.h"
#include "runtime/program/startup.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/text_page.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
int report_fd = -1;

// The conversion's figures, taken by the child's typing thread.
struct conversion_figures {
    double seconds = -1;
    double user_seconds = -1;
    double system_seconds = -1;
    long peak_kb_before = -1;
    long peak_kb_after = -1;
};
conversion_figures figures;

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

// The process's peak resident set so far, in kB (VmHWM of /proc/self/status).
long peak_resident_kb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

// Processor time of the whole process so far: user, then system.
std::pair<double, double> processor_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// The processes whose parent is this one, from /proc.
int child_count() {
    int count = 0;
    DIR* processes = opendir("/proc");
    if (!processes) return -1;
    while (dirent* entry = readdir(processes)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::FILE* stat =
            std::fopen(("/proc/" + std::string(entry->d_name) + "/stat").c_str(), "r");
        if (!stat) continue;
        char line[1024] = {};
        size_t got = std::fread(line, 1, sizeof line - 1, stat);
        std::fclose(stat);
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const char* after_name = std::strrchr(line, ')');
        int parent = 0;
        if (got > 0 && after_name && std::sscanf(after_name + 1, " %*c %d", &parent) == 1 &&
            parent == getpid())
            ++count;
    }
    closedir(processes);
    return count;
}

// How the end came, the conversion's figures, the rows, then the boxes; each field
// ended by a NUL byte.
void report(int) {
    const text_page& page = *displayed_page();
    std::string out = close_requested.load() ? "close" : "program";
    out += '\0';
    for (double figure :
         {figures.seconds, figures.user_seconds, figures.system_seconds,
          double(figures.peak_kb_before), double(figures.peak_kb_after), double(child_count())})
        out += std::to_string(figure) + '\0';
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

// Compares cells in place: this runs every few milliseconds beside the conversion.
bool some_row_reads(const char* text) {
    const text_page& page = *displayed_page();
    size_t length = std::strlen(text);
    for (int row = 0; row < page.height; ++row) {
        size_t at = 0;
        while (at < length &&
               shared_load(page.cells[(row * page.width + int(at)) * 2]) == uint8_t(text[at]))
            ++at;
        if (at == length) return true;
    }
    return false;
}

// The last answer's Enter starts the conversion; " Done ! " ends it, and the prompt
// of the program end follows it.
void type_last_answer_and_measure(const std::string& answer) {
    type(answer);
    figures.peak_kb_before = peak_resident_kb();
    std::pair<double, double> processor_before = processor_seconds();
    auto start = std::chrono::steady_clock::now();
    type("\r");
    while (!some_row_reads(" Done ! ") && !some_row_reads("Press any key to continue"))
        host_sleep_ms(2);
    if (!some_row_reads(" Done ! ")) return;
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.peak_kb_after = peak_resident_kb();
    std::pair<double, double> processor_after = processor_seconds();
    figures.user_seconds = processor_after.first - processor_before.first;
    figures.system_seconds = processor_after.second - processor_before.second;
}

[[noreturn]] void child(const converter_run& run) {
    answer_boxes(run.box_answers);
    host_set_end_observer(report);
    if (run.child_setup) run.child_setup();
    set_batch_run(run.batch);
    set_conversion_options(run.options);
    char name[] = "quillform";
    char* argv[] = {name, nullptr};
    runtime_start_headless(1, argv, converter_main);
    if (chdir(run.directory.c_str()) != 0) _exit(90);
    for (size_t i = 0; i < run.answers.size(); ++i) {
        if (static_cast<int>(i) == run.close_after_answers) break;
        if (i + 1 == run.answers.size() && run.close_after_answers < 0 &&
            run.close_when_made.empty())
            type_last_answer_and_measure(run.answers[i]);
        else
            type(run.answers[i] + '\r');
    }
    if (!run.close_when_made.empty()) {
        while (access(run.close_when_made.c_str(), F_OK) != 0) host_sleep_ms(2);
        close_requested.fetch_or(1);
    } else if (run.close_after_answers >= 0) {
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
    if (fields.size() < 7) return outcome;
    outcome.conversion_seconds = std::stod(fields[1]);
    outcome.conversion_user_seconds = std::stod(fields[2]);
    outcome.conversion_system_seconds = std::stod(fields[3]);
    outcome.peak_kb_before = std::stol(fields[4]);
    outcome.peak_kb_after = std::stol(fields[5]);
    outcome.children_left = static_cast<int>(std::stod(fields[6]));
    size_t i = 7;
    for (; i < fields.size() && fields[i] != "\x01"; ++i) outcome.rows.push_back(fields[i]);
    for (++i; i + 1 < fields.size(); i += 2)
        outcome.boxes.push_back({fields[i], fields[i + 1], box_buttons::yes_no});
    return outcome;
}

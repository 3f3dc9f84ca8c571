// Batch mode's set-up: the work directory (and the removal of those that killed runs
// left), the hooks that replace the window and the keyboard (the printed-row sink,
// the box answers, the typed-ahead names), the output file written aside, the closing
// line of a failed run, then the runtime started without a display.
#include "runtime/program/batch_mode.h"

#include "runtime/charset/code_page.h"
#include "runtime/core/flags.h"
#include "runtime/core/host_process.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/message_box.h"
#include "runtime/core/rt_error.h"
#include "runtime/program/program_end.h"
#include "runtime/program/staged_output.h"
#include "runtime/program/startup.h"
#include "runtime/program/work_directory.h"
#include "runtime/screen/row_sink.h"
#include "runtime/screen/typed_ahead.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Set before the program thread starts, read on it.
bool running_batch = false;

void write_row(std::string_view row) {
    std::string line = batch_output_line(row);
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Kept in step with the box records on standard error.
    std::fflush(stdout);
}

box_answer answer_no(std::string_view, std::string_view, box_buttons buttons) {
    return buttons == box_buttons::ok ? box_answer::ok : box_answer::no;
}

box_answer answer_yes(std::string_view, std::string_view, box_buttons buttons) {
    // The run goes on, but it will not have done all it was asked: it must not end
    // as a clean one does.
    exit_code.store(answered_boxes_exit_status, std::memory_order_relaxed);
    return buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
}

// The program names its work files in code page 437, and the file layer turns that
// back into UTF-8; a parent that cannot make the trip (or holds characters the
// layer reads as separators or wildcards) is passed over for /tmp.
bool usable_parent(const char* parent) {
    std::string text;
    return parent && *parent == '/' && cp437_from_utf8(parent, text) &&
           std::string_view(parent).find_first_of("\\*?") == std::string_view::npos;
}

// Makes the private work directory; its path as the system names it. The directories
// that runs killed outright had to leave there go first.
std::string make_work_directory() {
    const char* parent = std::getenv("TMPDIR");
    if (!usable_parent(parent)) parent = "/tmp";
    remove_dead_directories(parent, "quillform");
    std::string problem;
    std::string directory = make_private_directory(parent, "quillform", problem);
    if (directory.empty()) {
        std::fprintf(stderr, "quillform: cannot make a work directory in %s\n", problem.c_str());
        std::exit(failure_exit_status);
    }
    return directory;
}

// A failed run's last line, in the form of other command-line tools: the file and the
// error in words. A run that went on past its errors names the first of them, which
// the later ones usually follow from; a run that stopped names the one it stopped at.
void closing_line(int status) {
    if (status == 0) return;
    shown_error error =
        status == answered_boxes_exit_status ? first_shown_error() : latest_shown_error();
    if (error.number == 0) return;
    std::string file;
    if (!error.file.empty()) file = utf8_from_cp437(output_file_given_name(error.file));
    std::string line = script_line(file, utf8_from_cp437(error.message) + " (error " +
                                             std::to_string(error.number) + ")");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
} // namespace

void set_batch_run(bool batch) {
    running_batch = batch;
}

bool in_batch_run() {
    return running_batch;
}

std::string batch_output_line(std::string_view row) {
    return utf8_from_cp437(row) + "\n";
}

std::string script_line(std::string_view file, std::string_view message) {
    std::string line = "quillform: ";
    if (!file.empty()) line.append(file).append(": ");
    return line.append(message).append("\n");
}

void report_unused(std::string_view file, std::string_view message) {
    if (!running_batch) return;
    std::string line = script_line(file, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void run_batch(int argc, char** argv, const batch_run& run) {
    std::string directory = make_work_directory();
    remove_at_end(directory, run.work_files);
    std::string program_text; // the parent passed the check, so this cannot fail
    cp437_from_utf8(directory, program_text);
    set_work_directory(program_text + "/");
    message_box_set_handler(run.request.keep_going ? answer_yes : answer_no);
    // Quiet: no banner, questions or progress lines; the boxes, the notes and the
    // closing line go to standard error all the same.
    if (!run.request.quiet) set_printed_row_sink(write_row);
    set_batch_run(true);
    set_end_key_wait(false);
    set_output_staging(true);
    host_set_end_report(closing_line);
    for (const std::string& answer : run.request.answers) type_ahead(answer);
    runtime_start_batch(argc, argv, run.program);
    // This thread stands in for the window thread, which has nothing to do here.
    for (;;) host_sleep_ms(60000);
}

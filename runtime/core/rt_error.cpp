// Runtime errors: rt_error, the message table, the texts of the unhandled-error
// dialog and the critical-error boxes.
#include "runtime/core/rt_error.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/flags.h"
#include "runtime/core/host_process.h"
#include "runtime/core/message_box.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

// 0 means no error is pending. rt_error sets it, and statement_check looks at it between
// statements to decide whether to show the dialog.
uint32_t pending_error = 0;

namespace {
// Asked for the file name when an error is raised; while it is null, errors carry an empty name.
std::string (*file_source)() = nullptr;
// Means something only while pending_error is not 0. Clearing the error leaves the old text here,
// which is why pending_error_file tests the number first.
std::string pending_file;

// Shown errors are noted on the program thread, and a critical error may be noted on
// any thread; the end of the process reads them from whichever thread ends it.
std::mutex shown_lock;
// A number of 0 marks that no error has been shown yet.
shown_error first_shown;
shown_error latest_shown;
std::vector<std::string> shown_files; // each file an error named, once

struct numbered_text {
    int32_t number;
    const char* text;
};

// error_message searches this from the front, so the order is free; should a number appear twice,
// the first entry would win.
const numbered_text messages[] = {
    {error_next_without_for, "NEXT without FOR"},
    {error_syntax, "Syntax error"},
    {error_return_without_gosub, "RETURN without GOSUB"},
    {error_out_of_data, "Out of DATA"},
    {error_illegal_function_call, "Illegal function call"},
    {error_overflow, "Overflow"},
    {error_out_of_memory, "Out of memory"},
    {error_label_not_defined, "Label not defined"},
    {error_subscript_out_of_range, "Subscript out of range"},
    {error_duplicate_definition, "Duplicate definition"},
    {error_illegal_in_direct_mode, "Illegal in direct mode"},
    {error_type_mismatch, "Type mismatch"},
    {error_out_of_string_space, "Out of string space"},
    {error_string_formula_too_complex, "String formula too complex"},
    {error_cannot_continue, "Cannot continue"},
    {error_function_not_defined, "Function not defined"},
    {error_no_resume, "No RESUME"},
    {error_resume_without_error, "RESUME without error"},
    {error_device_timeout, "Device timeout"},
    {error_device_fault, "Device fault"},
    {error_for_without_next, "FOR without NEXT"},
    {error_out_of_paper, "Out of paper"},
    {error_while_without_wend, "WHILE without WEND"},
    {error_wend_without_while, "WEND without WHILE"},
    {error_duplicate_label, "Duplicate label"},
    {error_subprogram_not_defined, "Subprogram not defined"},
    {error_argument_count_mismatch, "Argument-count mismatch"},
    {error_array_not_defined, "Array not defined"},
    {error_variable_required, "Variable required"},
    {error_field_overflow, "FIELD overflow"},
    {error_internal, "Internal error"},
    {error_bad_file_name_or_number, "Bad file name or number"},
    {error_file_not_found, "File not found"},
    {error_bad_file_mode, "Bad file mode"},
    {error_file_already_open, "File already open"},
    {error_field_statement_active, "FIELD statement active"},
    {error_device_io, "Device I/O error"},
    {error_file_already_exists, "File already exists"},
    {error_bad_record_length, "Bad record length"},
    {error_disk_full, "Disk full"},
    {error_input_past_end_of_file, "Input past end of file"},
    {error_bad_record_number, "Bad record number"},
    {error_bad_file_name, "Bad file name"},
    {error_too_many_files, "Too many files"},
    {error_device_unavailable, "Device unavailable"},
    {error_communication_buffer_overflow, "Communication-buffer overflow"},
    {error_permission_denied, "Permission denied"},
    {error_disk_not_ready, "Disk not ready"},
    {error_disk_media, "Disk-media error"},
    {error_feature_unavailable, "Feature unavailable"},
    {error_rename_across_disks, "Rename across disks"},
    {error_path_file_access, "Path/File access error"},
    {error_path_not_found, "Path not found"},
    {error_invalid_handle, "Invalid handle"},
    {error_memory_region_out_of_range, "Memory region out of range"},
    {error_invalid_size, "Invalid size"},
    {error_source_region_out_of_range, "Source memory region out of range"},
    {error_destination_region_out_of_range, "Destination memory region out of range"},
    {error_both_regions_out_of_range, "Source and destination memory regions out of range"},
    {error_source_memory_freed, "Source memory has been freed"},
    {error_destination_memory_freed, "Destination memory has been freed"},
    {error_memory_already_freed, "Memory already freed"},
    {error_memory_freed, "Memory has been freed"},
    {error_memory_not_initialized, "Memory not initialized"},
    {error_source_memory_not_initialized, "Source memory not initialized"},
    {error_destination_memory_not_initialized, "Destination memory not initialized"},
    {error_both_memories_not_initialized, "Source and destination memory not initialized"},
    {error_both_memories_freed, "Source and destination memory have been freed"},
};

// Ends the process on the thread that raised the error, without going through pending_error or
// statement_check. It never returns, so rt_error needs no path for afterwards.
[[noreturn]] void critical_error(int32_t number) {
    std::string title = "Critical Error";
    const char* text = "Out of memory";
    if (number == error_division_by_zero) {
        text = "Division by zero";
    } else if (number == error_out_of_stack_space) {
        text = "Out of stack space";
    } else if (number == error_timer_out_of_memory) {
        title = "Critical Error #1";
    } else {
        // What remains is the allocation error numbers, titled by their distance from the base:
        // base + 3 would read "Critical Error #3". The text stays "Out of memory", as it does for
        // the timer's error.
        title = "Critical Error #" + std::to_string(number - allocation_error_base);
    }
    // Noted before the box, because message_box blocks until it is answered and another thread may
    // end the process meanwhile. The lock is released again before the box opens.
    note_shown_error(number, text, {});
    message_box(text, title, box_buttons::ok, true);
    // A crash must not pass for success, so a critical error ends with a failure
    // status; no shutdown runs and the runtime closes no files.
    host_process_end(failure_exit_status);
}
} // namespace

// Relies on the memory block errors being numbered without a gap for others: a number added
// between these two ends would also get the "Critical Error #" title and lose the "Continue?"
// line.
bool is_memory_block_error(uint32_t number) {
    return number >= error_memory_region_out_of_range && number <= error_both_memories_freed;
}

// Numbers accepted here never become pending: rt_error hands them straight to critical_error. Both
// ends of the allocation range are included.
bool is_critical_error(int32_t number) {
    return number == error_division_by_zero || number == error_out_of_stack_space ||
           number == error_timer_out_of_memory ||
           (number >= first_allocation_error && number <= last_allocation_error);
}

// Never null: a number missing from the table gets the fallback text. The result is a string
// literal, so callers may keep the pointer.
const char* error_message(int32_t number) {
    auto found = std::find_if(std::begin(messages), std::end(messages),
                              [number](const numbered_text& m) { return m.number == number; });
    return found == std::end(messages) ? "Unprintable error" : found->text;
}

// The first error wins until it is cleared. With 7 pending, a call with a non-critical 9 changes
// nothing and returns 7, so the result is the number that is pending, not necessarily the one
// passed in.
int32_t rt_error(int32_t number) {
    // Tested before the pending error, so a critical error ends the process even when an ordinary
    // one is still waiting for its dialog.
    if (is_critical_error(number)) critical_error(number);
    if (pending_error != 0) return static_cast<int32_t>(pending_error);
    // Storing 0 would read as no error at all, and a negative number would turn into a huge
    // unsigned one.
    if (number < 1) number = error_illegal_function_call;
    pending_error = static_cast<uint32_t>(number);
    // Asked now rather than when the dialog opens, so the name belongs to the moment of the
    // failure.
    pending_file = file_source ? file_source() : std::string();
    // The dialog does not open here: this flag makes statement_check run after the current
    // statement, and that shows it.
    check_requested.store(1, std::memory_order_relaxed);
    return number;
}

int32_t rt_error_on_file(int32_t number, std::string_view name) {
    // Must be read before rt_error, after which pending_error is set whether this error or an
    // earlier one holds it.
    bool first = pending_error == 0;
    int32_t pending = rt_error(number);
    // The given name replaces the one from file_source, but only for an error this call raised; an
    // earlier pending error keeps its own file.
    if (first && pending_error != 0) pending_file = name;
    return pending;
}

const std::string& pending_error_file() {
    // The error is cleared by storing 0 (the dialog's Yes): its file goes with it.
    static const std::string none;
    // The caller gets a reference to the live string, so the next error raised changes the text
    // behind it; copy it to keep it.
    return pending_error != 0 ? pending_file : none;
}

void set_error_file_source(std::string (*source)()) {
    file_source = source;
}

// Errors on A, B and A again leave the first A as first_shown, the last A as latest_shown, and A
// and B in shown_files. An error without a file updates the first two only.
void note_shown_error(int32_t number, std::string_view message, std::string_view file) {
    std::lock_guard<std::mutex> held(shown_lock);
    latest_shown = {number, std::string(message), std::string(file)};
    if (first_shown.number == 0) first_shown = latest_shown;
    if (!file.empty() &&
        std::find(shown_files.begin(), shown_files.end(), file) == shown_files.end())
        shown_files.emplace_back(file);
}

// Names are compared exactly, so a different letter case or another path to the same file does not
// match.
bool error_shown_on_file(std::string_view name) {
    std::lock_guard<std::mutex> held(shown_lock);
    return std::find(shown_files.begin(), shown_files.end(), name) != shown_files.end();
}

// Returns a copy made under the lock, so the caller can read it while another thread notes a
// further error.
shown_error first_shown_error() {
    std::lock_guard<std::mutex> held(shown_lock);
    return first_shown;
}

shown_error latest_shown_error() {
    std::lock_guard<std::mutex> held(shown_lock);
    return latest_shown;
}

std::string error_dialog_title(uint32_t number) {
    return (is_memory_block_error(number) ? "Critical Error #" : "Unhandled Error #") +
           std::to_string(number);
}

std::string error_dialog_text(uint32_t number, uint32_t line) {
    std::string text =
        "Line:" + std::to_string(line) + "\n" + error_message(static_cast<int32_t>(number));
    if (!is_memory_block_error(number)) text += "\nContinue?";
    return text;
}

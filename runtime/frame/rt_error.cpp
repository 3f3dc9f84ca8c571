// Runtime errors: rt_error, the message table, the texts of the unhandled-error
// dialog and the critical-error boxes.
#include "runtime/frame/rt_error.h"

#include "runtime/frame/flags.h"
#include "runtime/frame/host_process.h"
#include "runtime/frame/message_box.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

// Turns an error number into either a pending error or the end of the process. An ordinary number
// is stored here with the file it concerns, and check_requested is raised so that statement_check
// brings up the dialog after the statement. A critical number skips that path: its box is shown at
// once and the process ends. The pending state has no lock and belongs to the program thread,
// while the record of shown errors sits behind shown_lock because other threads use it.
uint32_t pending_error = 0;

namespace {
// Optional callback that names the file for a new error; while it is null, errors raised through
// rt_error carry an empty name.
std::string (*file_source)() = nullptr;
std::string pending_file;

// Shown errors are noted on the program thread, and a critical error may be noted on
// any thread; the end of the process reads them from whichever thread ends it.
std::mutex shown_lock;
// A number of 0 here means that no error has been noted yet.
shown_error first_shown;
shown_error latest_shown;
std::vector<std::string> shown_files; // each file an error named, once

struct numbered_text {
    int32_t number;
    const char* text;
};

// Searched from front to back, so the order is free, but a repeated number would yield its first
// text. Numbers 11, 256 and 257 are absent because critical_error carries its own texts.
const numbered_text messages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
};

[[noreturn]] void critical_error(int32_t number) {
    std::string title = "Critical Error";
    const char* text = "Out of memory";
    if (number == 11) {
        text = "Division by zero";
    } else if (number == 256) {
        text = "Out of stack space";
    } else if (number == 257) {
        title = "Critical Error #1";
    } else {
        // Only 502 to 518 get here, so 502 is titled "Critical Error #2" and 518 "Critical Error
        // #18", both with the text "Out of memory".
        title = "Critical Error #" + std::to_string(number - 500);
    }
    // Noted before the box, since nothing after host_process_end would run to record it.
    note_shown_error(number, text, {});
    message_box(text, title, box_buttons::ok, true);
    // A crash must not pass for success, so a critical error ends with a failure
    // status; no shutdown runs and the runtime closes no files.
    host_process_end(failure_exit_status);
}
} // namespace

// Despite their dialog title, these are not critical in the sense of is_critical_error: they
// become pending like ordinary errors.
bool is_memory_block_error(uint32_t number) {
    return number >= 300 && number <= 313;
}

bool is_critical_error(int32_t number) {
    return number == 11 || number == 256 || number == 257 || (number >= 502 && number <= 518);
}

const char* error_message(int32_t number) {
    auto found = std::find_if(std::begin(messages), std::end(messages),
                              [number](const numbered_text& m) { return m.number == number; });
    return found == std::end(messages) ? "Unprintable error" : found->text;
}

int32_t rt_error(int32_t number) {
    // Tested before the pending error, so a critical number ends the process even when an earlier
    // error is still waiting.
    if (is_critical_error(number)) critical_error(number);
    if (pending_error != 0) return static_cast<int32_t>(pending_error);
    if (number < 1) number = 5;
    pending_error = static_cast<uint32_t>(number);
    pending_file = file_source ? file_source() : std::string();
    // Without this flag the pending error would wait until something else caused a statement
    // check.
    check_requested.store(1, std::memory_order_relaxed);
    return number;
}

int32_t rt_error_on_file(int32_t number, std::string_view name) {
    // Must be read before rt_error, which sets pending_error. If 53 is already pending and 70 is
    // raised on another file, 53 is returned and its file name stays.
    bool first = pending_error == 0;
    int32_t pending = rt_error(number);
    if (first && pending_error != 0) pending_file = name;
    return pending;
}

const std::string& pending_error_file() {
    // The error is cleared by storing 0 (the dialog's Yes): its file goes with it.
    static const std::string none;
    // The result refers to shared storage, so a later error changes the text behind it; copy it to
    // keep it.
    return pending_error != 0 ? pending_file : none;
}

void set_error_file_source(std::string (*source)()) {
    file_source = source;
}

void note_shown_error(int32_t number, std::string_view message, std::string_view file) {
    std::lock_guard<std::mutex> held(shown_lock);
    latest_shown = {number, std::string(message), std::string(file)};
    if (first_shown.number == 0) first_shown = latest_shown;
    // Errors without a file are left out, so error_shown_on_file is false for an empty name.
    if (!file.empty() &&
        std::find(shown_files.begin(), shown_files.end(), file) == shown_files.end())
        shown_files.emplace_back(file);
}

bool error_shown_on_file(std::string_view name) {
    std::lock_guard<std::mutex> held(shown_lock);
    return std::find(shown_files.begin(), shown_files.end(), name) != shown_files.end();
}

// Returns a copy made under the lock, so the caller can use it while other threads note further
// errors.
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

// The staged output file: its temporary name, its removal at the end unless it was
// put in place, and the rename at the finish.
#include "runtime/program/staged_output.h"

#include "runtime/frame/rt_error.h"
#include "runtime/program/host_staged_file.h"
#include "runtime/program/host_work_directory.h"
#include "runtime/strings/string_ops.h"

#include <mutex>

namespace {
bool staging = false;

// The file being staged, set on the program thread and read by whichever thread ends
// the process (for the closing report).
std::mutex staged_lock;
host_staged_paths staged;
std::string given_name; // as the program named it, code page 437
} // namespace

void set_output_staging(bool staged_output) {
    staging = staged_output;
}

rt_string* output_file_name(rt_string* name) {
    if (!staging) return name;
    host_staged_paths paths = host_make_staged_file(view_of(name));
    if (paths.typed_temporary.empty()) return name;
    host_remove_file_at_end(paths.temporary);
    {
        std::lock_guard<std::mutex> held(staged_lock);
        staged = paths;
        given_name.assign(view_of(name));
    }
    // Outside the lock: running out of string space ends the process, whose closing
    // report looks at the staged file.
    return temporary_copy(paths.typed_temporary);
}

void finish_output_file() {
    host_staged_paths paths;
    std::string name;
    {
        std::lock_guard<std::mutex> held(staged_lock);
        paths = staged;
        name = given_name;
    }
    // Nothing was made to put in place (the open of the name failed as well).
    if (paths.temporary.empty() || !paths.made) return;
    if (int error = host_put_in_place(paths.temporary, paths.target); error != 0) {
        static constexpr int32_t numbers[] = {75, 70, 76};
        rt_error_on_file(numbers[host_put_in_place_failure_kind(error)], name);
        return;
    }
    // In place: from now on the end has nothing of it to remove. Its temporary name
    // is still known, for errors reported under it before.
    host_remove_file_at_end({});
    std::lock_guard<std::mutex> held(staged_lock);
    staged.temporary.clear();
}

std::string output_file_given_name(const std::string& name) {
    std::lock_guard<std::mutex> held(staged_lock);
    if (!staged.typed_temporary.empty() && name == staged.typed_temporary) return given_name;
    return name;
}

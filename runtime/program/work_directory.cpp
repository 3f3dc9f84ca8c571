// The work directory setting, and the private directories of a run. The paths to
// remove at the end are fixed in plain arrays before any handler is installed, since
// a signal handler may only use them with calls that are safe there (the file layer's
// os_remove_path and its kin). A directory's owner is told by the process id in its
// name and by a lock that its process holds until it ends, however it ends: the id
// alone could have been taken by another process since, and the lock alone is not yet
// taken in the moment after the directory is made.
#include "runtime/program/work_directory.h"

#include "runtime/core/host_process.h"
#include "runtime/files/host_files.h"
#include "runtime/files/open_files.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
std::string current_work_directory;

constexpr int max_files = 8;
char directory_path[os_longest_path] = "";
char file_paths[max_files][os_longest_path] = {};
int file_count = 0;
// The one directory outside it (a stage): written whole before it is marked present.
char stage_path[os_longest_path] = "";
std::atomic<bool> stage_present{false};

bool copy_path(char* to, const std::string& from) {
    if (from.size() >= os_longest_path) return false;
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

// The process id in a directory name "prefix.ID.XXXXXX"; 0 when it is not of that form.
int64_t owner_in_name(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    long id = std::strtol(digits, &end, 10);
    if (end == digits || *end != '.' || std::strlen(end + 1) != 6 || id <= 0 || id > INT_MAX)
        return 0;
    return id;
}

// Empties and removes the directory `name` in `parent` when its lock is free; a run
// that still holds it (in another process namespace, say) keeps it.
void remove_if_unlocked(os_handle parent, const std::string& name) {
    os_handle directory = no_os_handle;
    if (os_open_directory(parent, name, false, &directory) != host_ok) return;
    if (os_try_lock(directory)) {
        std::vector<std::string> names;
        os_list_directory(directory, names);
        for (const std::string& entry : names) os_remove(directory, entry);
        os_remove_directory(parent, name);
    }
    os_close(directory);
}
} // namespace

void set_work_directory(const std::string& directory) {
    current_work_directory = directory;
}

// Returns a reference to the setting itself, so a later set_work_directory changes what a holder
// sees.
const std::string& work_directory() {
    return current_work_directory;
}

std::string make_private_directory(const std::string& parent, const char* prefix,
                                   std::string& problem) {
    std::string path = parent + (parent.empty() || parent.back() != '/' ? "/" : "") + prefix + "." +
                       std::to_string(host_process_id()) + ".XXXXXX";
    if (os_make_private_directory(path) != host_ok) {
        problem = parent + ": " + os_error_words();
        return {};
    }
    // Held until the process ends: the handle is never closed.
    os_handle held = no_os_handle;
    if (os_open_directory(os_current_directory, path, true, &held) == host_ok) os_try_lock(held);
    return path;
}

void remove_dead_directories(const std::string& parent, const char* prefix) {
    os_handle directory = no_os_handle;
    if (os_open_directory(os_current_directory, parent, true, &directory) != host_ok) return;
    // Read in full before anything is removed, since a directory being changed may
    // list an entry twice.
    std::vector<std::string> names;
    os_list_directory(directory, names);
    const std::string start = std::string(prefix) + ".";
    for (const std::string& name : names) {
        int64_t owner = owner_in_name(name, start);
        if (owner == 0 || host_process_exists(owner)) continue;
        os_entry entry;
        if (os_look(directory, name, false, &entry) != host_ok ||
            entry.kind != os_kind::directory || !entry.users_own)
            continue;
        remove_if_unlocked(directory, name);
    }
    os_close(directory);
}

void remove_at_end(const std::string& directory, const std::vector<std::string>& names) {
    file_count = 0;
    for (const std::string& name : names)
        if (file_count < max_files && copy_path(file_paths[file_count], directory + "/" + name))
            ++file_count;
    copy_path(directory_path, directory);
    host_set_end_cleanup(remove_work_directory);
    host_on_ending_signals(remove_work_directory);
}

void remove_stage_at_end(const std::string& path) {
    stage_present.store(false);
    if (path.empty() || !copy_path(stage_path, path)) return;
    stage_present.store(true);
    host_set_end_cleanup(remove_work_directory);
}

void remove_stage_now() {
    if (stage_present.exchange(false)) os_remove_directory_with_files(stage_path);
}

void remove_work_directory() {
    if (stage_present.exchange(false)) os_remove_directory_with_files(stage_path);
    if (directory_path[0] == '\0') return;
    // The program thread may create a work file between the removals and that of the
    // directory; once the directory is gone, no file can appear in it any more.
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (int i = 0; i < file_count; ++i) os_remove_path(file_paths[i]);
        int32_t code = os_remove_empty_directory(directory_path);
        if (code == host_ok || code == host_not_found) return;
        if (code != host_directory_not_empty) return;
    }
}

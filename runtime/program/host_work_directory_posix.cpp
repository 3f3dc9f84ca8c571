// POSIX implementation of host_work_directory.h. The paths are fixed in plain arrays
// before any handler is installed, because a signal handler may only use them with
// calls that are safe there (unlink, rmdir, raise). A directory's owner is told by the
// process id in its name and by a lock (flock) that its process holds until it ends,
// however it ends: the id alone could have been taken by another process since, and
// the lock alone is not yet taken in the moment after the directory is made.
#include "runtime/program/host_work_directory.h"

#include "runtime/frame/host_process.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr int max_files = 8;
char directory_path[PATH_MAX] = "";
char file_paths[max_files][PATH_MAX] = {};
int file_count = 0;
// The one directory outside it (a stage): written whole before it is marked present.
char stage_path[PATH_MAX] = "";
std::atomic<bool> stage_present{false};

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void on_ending_signal(int signal_number) {
    host_remove_work_directory();
    // The handler was reset to the default on entry and the signal is not blocked
    // (SA_RESETHAND, SA_NODEFER): raising it again ends the process as it would have.
    raise(signal_number);
}

bool copy_path(char* to, const std::string& from) {
    if (from.size() >= PATH_MAX) return false;
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

// The process id in a directory name "prefix.ID.XXXXXX"; 0 when it is not of that form.
pid_t owner_in_name(const char* name, const std::string& prefix) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return 0;
    const char* digits = name + prefix.size();
    char* end = nullptr;
    long id = std::strtol(digits, &end, 10);
    if (end == digits || *end != '.' || std::strlen(end + 1) != 6 || id <= 0 || id > INT_MAX)
        return 0;
    return static_cast<pid_t>(id);
}

// Empties the directory at `path` and removes it, with calls that are safe inside a
// signal handler: its entries are read with getdents64 into a buffer of the stack.
void remove_directory_and_files(const char* path) {
    int directory = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory >= 0) {
        alignas(8) char buffer[4096];
        for (long got; (got = syscall(SYS_getdents64, directory, buffer, sizeof buffer)) > 0;) {
            for (long at = 0; at < got;) {
                // struct linux_dirent64: inode (8), offset (8), record length (2),
                // type (1), name.
                unsigned short length;
                std::memcpy(&length, buffer + at + 16, sizeof length);
                const char* name = buffer + at + 19;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                    unlinkat(directory, name, 0);
                at += length;
            }
        }
        close(directory);
    }
    rmdir(path);
}

bool process_alive(pid_t id) {
    return kill(id, 0) == 0 || errno == EPERM;
}

// Empties and removes the directory `name` in `parent` when its lock is free; a run
// that still holds it (in another process namespace, say) keeps it.
void remove_if_unlocked(int parent, const char* name) {
    int directory = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return;
    if (flock(directory, LOCK_EX | LOCK_NB) == 0) {
        if (DIR* listing = fdopendir(dup(directory))) {
            while (dirent* entry = readdir(listing))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    unlinkat(directory, entry->d_name, 0);
            closedir(listing);
        }
        unlinkat(parent, name, AT_REMOVEDIR);
    }
    close(directory);
}
} // namespace

std::string host_make_private_directory(const std::string& parent, const char* prefix,
                                        std::string& problem) {
    std::string pattern = parent + (parent.empty() || parent.back() != '/' ? "/" : "") + prefix +
                          "." + std::to_string(getpid()) + ".XXXXXX";
    if (!mkdtemp(pattern.data())) {
        problem = parent + ": " + std::strerror(errno);
        return {};
    }
    // Held until the process ends: the descriptor is never closed.
    int held = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held >= 0) flock(held, LOCK_EX | LOCK_NB);
    return pattern;
}

void host_remove_dead_directories(const std::string& parent, const char* prefix) {
    int directory = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return;
    DIR* listing = fdopendir(directory); // takes the descriptor over
    if (!listing) {
        close(directory);
        return;
    }
    const std::string start = std::string(prefix) + ".";
    while (dirent* entry = readdir(listing)) {
        pid_t owner = owner_in_name(entry->d_name, start);
        if (owner == 0 || process_alive(owner)) continue;
        struct stat info;
        if (fstatat(directory, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
            continue;
        remove_if_unlocked(directory, entry->d_name);
    }
    closedir(listing);
}

void host_remove_at_end(const std::string& directory, const std::vector<std::string>& names) {
    file_count = 0;
    for (const std::string& name : names)
        if (file_count < max_files && copy_path(file_paths[file_count], directory + "/" + name))
            ++file_count;
    copy_path(directory_path, directory);
    host_set_end_cleanup(host_remove_work_directory);
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal_number : ending_signals) {
        // A signal the run was started with ignored (nohup, a background job of a
        // shell) stays ignored: it would not have ended the run.
        struct sigaction before {};
        sigaction(signal_number, nullptr, &before);
        if (before.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
    }
}

void host_remove_stage_at_end(const std::string& path) {
    stage_present.store(false);
    if (path.empty() || !copy_path(stage_path, path)) return;
    stage_present.store(true);
    host_set_end_cleanup(host_remove_work_directory);
}

void host_remove_stage_now() {
    if (stage_present.exchange(false)) remove_directory_and_files(stage_path);
}

void host_remove_work_directory() {
    if (stage_present.exchange(false)) remove_directory_and_files(stage_path);
    if (directory_path[0] == '\0') return;
    // The program thread may create a work file between the unlinks and the rmdir;
    // once the directory is gone, no file can appear in it any more.
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (int i = 0; i < file_count; ++i) unlink(file_paths[i]);
        if (rmdir(directory_path) == 0 || errno == ENOENT) return;
        if (errno != ENOTEMPTY && errno != EEXIST) return;
    }
}

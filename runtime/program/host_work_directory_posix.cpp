// POSIX implementation of host_work_directory.h. The paths are fixed in plain arrays
// before any handler is installed, because a signal handler may only use them with
// calls that are safe there (unlink, rmdir, raise).
#include "runtime/program/host_work_directory.h"

#include "runtime/frame/host_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
constexpr int max_files = 8;
char directory_path[PATH_MAX] = "";
char file_paths[max_files][PATH_MAX] = {};
int file_count = 0;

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
} // namespace

std::string host_make_private_directory(const std::string& parent, const char* prefix,
                                        std::string& problem) {
    std::string pattern =
        parent + (parent.empty() || parent.back() != '/' ? "/" : "") + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data())) {
        problem = parent + ": " + std::strerror(errno);
        return {};
    }
    return pattern;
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

void host_remove_work_directory() {
    if (directory_path[0] == '\0') return;
    // The program thread may create a work file between the unlinks and the rmdir;
    // once the directory is gone, no file can appear in it any more.
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (int i = 0; i < file_count; ++i) unlink(file_paths[i]);
        if (rmdir(directory_path) == 0 || errno == ENOENT) return;
        if (errno != ENOTEMPTY && errno != EEXIST) return;
    }
}

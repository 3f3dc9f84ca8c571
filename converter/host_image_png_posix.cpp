// The converter's side of the image helper on POSIX systems: the helper found beside
// the executable, started with posix_spawn (safe beside the program's other threads)
// on the image and the PNG file as its standard input and output, watched through
// its status pipe until it reports and ends or its time is up, and then reaped, so
// that no helper outlives its conversion. A helper killed outright cannot remove its
// disk cache; its private directory is removed as soon as it has been reaped.
#include "converter/host_image_png.h"

#include "runtime/core/host_process.h"
#include "runtime/files/host_files.h"
#include "runtime/files/open_files.h"
#include "runtime/program/work_directory.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
std::string chosen_helper;

constexpr const char* helper_name = "quillform-image-helper";

// The installed helper (its directory as the build placed it relative to the
// program's), else the one built beside the program in a build tree.
std::string helper_path() {
    if (!chosen_helper.empty()) return chosen_helper;
    std::string directory = executable_directory(host_executable_path());
    for (const std::string& candidate :
         {directory + "/" QF_IMAGE_HELPER_FROM_BINDIR "/" + helper_name,
          directory + "/" + helper_name}) {
        os_entry entry;
        if (os_look(os_current_directory, candidate, true, &entry) == host_ok &&
            entry.kind == os_kind::regular && os_may_run(candidate))
            return candidate;
    }
    return "";
}

// Where the helper makes its private disk cache: $TMPDIR, else /tmp.
std::string cache_parent() {
    const char* parent = std::getenv("TMPDIR");
    os_entry entry;
    if (parent && parent[0] == '/' &&
        os_look(os_current_directory, parent, true, &entry) == host_ok &&
        entry.kind == os_kind::directory)
        return parent;
    return "/tmp";
}

// A descriptor above the standard ones and the status pipe's 3, so that laying the
// helper's descriptors out cannot overwrite one before it is copied.
int lifted(int handle) {
    if (handle > 3) return handle;
    int moved = fcntl(handle, F_DUPFD_CLOEXEC, 10);
    close(handle);
    return moved;
}

// The helper's verdict from the last line it wrote.
image_result verdict(const std::string& last_line) {
    image_result result;
    size_t blank = last_line.find(' ');
    std::string word = last_line.substr(0, blank);
    if (word == "ok")
        result.kind = image_result_kind::converted;
    else if (word == "refused")
        result.kind = image_result_kind::too_large;
    else if (word == "toolarge")
        result.kind = image_result_kind::too_large;
    else if (word == "unmeasurable")
        result.kind = image_result_kind::unmeasurable;
    else if (word == "undecodable")
        result.kind = image_result_kind::undecodable;
    else if (word == "nolibrary")
        result.kind = image_result_kind::no_library;
    else if (word == "output")
        result.kind = image_result_kind::output;
    else
        result.kind = image_result_kind::failed; // "fatal", or no verdict at all
    if (word == "refused" && blank != std::string::npos)
        result.detail = last_line.substr(blank + 1);
    return result;
}

struct running_helper {
    pid_t pid = -1;
    int status = -1; // the read end of its status pipe
};

running_helper start_helper(const std::string& helper, int image, int png, const char* format,
                            const image_job_limits& limits) {
    running_helper running;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return running;
    int writer = lifted(pipe_ends[1]);
    running.status = lifted(pipe_ends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, image, 0);
    posix_spawn_file_actions_adddup2(&actions, png, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writer, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // Every signal as it is by default and none blocked: the helper inherits nothing
    // of the program's own handling.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> arguments = {
        helper,
        format,
        std::to_string(limits.widest),
        std::to_string(limits.most_pixels),
        std::to_string(limits.memory),
        std::to_string(limits.largest_png),
        std::to_string(static_cast<int64_t>(std::ceil(limits.seconds))),
        cache_parent(),
        std::to_string(getpid()),
    };
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&running.pid, helper.c_str(), &actions, &attributes, argv.data(), environ) != 0)
        running.pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(writer);
    if (running.pid < 0) {
        close(running.status);
        running.status = -1;
    }
    return running;
}

// Waits for the helper's end without blocking past `deadline`; its wait status, or -1
// when the deadline came first.
int reaped_by(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return 0;
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        usleep(2000);
    }
}

void end_helper(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}
} // namespace

void host_set_image_helper(const std::string& path) {
    chosen_helper = path;
}

image_result host_image_to_png(const std::string& image, const char* format, int png,
                               const image_job_limits& limits, bool (*stop)()) {
    auto start = std::chrono::steady_clock::now();
    auto seconds_since_start = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    image_result result;
    std::string helper = helper_path();
    if (helper.empty()) {
        result.kind = image_result_kind::no_helper;
        return result;
    }
    os_handle source = no_os_handle;
    if (os_open(image, access_read, open_existing, &source) != host_ok) {
        result.kind = image_result_kind::undecodable;
        return result;
    }
    source = lifted(source);
    int output = lifted(fcntl(png, F_DUPFD_CLOEXEC, 10));
    running_helper running = start_helper(helper, source, output, format, limits);
    close(source);
    close(output);
    if (running.pid < 0) {
        result.kind = image_result_kind::no_helper;
        return result;
    }
    auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(limits.seconds));
    std::string said, last_line;
    bool ended_early = false; // time up, or asked to stop
    for (;;) {
        if (stop && stop()) {
            result.kind = image_result_kind::stopped;
            ended_early = true;
            break;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            result.kind = image_result_kind::too_slow;
            ended_early = true;
            break;
        }
        int wait_ms = static_cast<int>(std::min<int64_t>(
            50, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1));
        pollfd watched{running.status, POLLIN, 0};
        int ready = poll(&watched, 1, wait_ms);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[512];
        ssize_t got = read(running.status, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break; // the helper has closed its end: it is ending
        said.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = said.find('\n')) != std::string::npos; said.erase(0, end + 1))
            last_line = said.substr(0, end);
        if (said.size() > 4096) said.clear(); // no line of the helper's is that long
    }
    close(running.status);
    int status = ended_early ? -1 : reaped_by(running.pid, deadline);
    if (status == -1) {
        end_helper(running.pid);
        if (!ended_early) result.kind = image_result_kind::too_slow;
    } else if (WIFSIGNALED(status)) {
        // Out of processor time is out of time; any other signal is a crash.
        result.kind =
            WTERMSIG(status) == SIGXCPU ? image_result_kind::too_slow : image_result_kind::failed;
    } else {
        result = verdict(last_line);
        if (result.kind == image_result_kind::converted && WEXITSTATUS(status) != 0)
            result.kind = image_result_kind::failed;
    }
    // A helper ended from outside leaves its disk cache; it is gone now, so its
    // directory can go too (with any that other runs' helpers left).
    remove_dead_directories(cache_parent(), "quillform");
    result.seconds = seconds_since_start();
    return result;
}

// Linux implementation of host_process.h.
#include "runtime/core/host_process.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

std::string host_executable_path() {
    std::vector<char> buffer(65536);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string executable_directory(const std::string& path) {
    // Only "/" separates directories here; ":" and "\" are ordinary characters.
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) return path;
    return cut == 0 ? std::string("/") : path.substr(0, cut);
}

bool host_error_output_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool host_change_directory(const std::string& path) {
    return chdir(path.c_str()) == 0;
}

int64_t host_process_id() {
    return getpid();
}

bool host_process_exists(int64_t id) {
    if (id <= 0 || id > INT_MAX) return false;
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

namespace {
// Where the faulting thread's handler jumps to; null outside a trapping run. A
// division that faults cannot be resumed, and a signal handler must not show a
// window, so the handler only leaves, through siglongjmp, which restores the mask.
thread_local sigjmp_buf* trap_point = nullptr;

void on_arithmetic_signal(int) {
    if (sigjmp_buf* point = trap_point) siglongjmp(*point, 1);
    static const char record[] = "--- Critical Error ---\nDivision by zero\n";
    ssize_t written = write(STDERR_FILENO, record, sizeof record - 1);
    (void)written;
    _exit(2);
}

void install_arithmetic_signal() {
    struct sigaction action {};
    action.sa_handler = on_arithmetic_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}
} // namespace

void host_run_trapping_arithmetic(void (*procedure)(), void (*on_exception)()) {
    install_arithmetic_signal();
    sigjmp_buf point;
    if (sigsetjmp(point, 1) != 0) {
        trap_point = nullptr;
        on_exception();
        return;
    }
    trap_point = &point;
    procedure();
    trap_point = nullptr;
}

void host_set_extended_precision() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t control;
    _FPU_GETCW(control);
    control = (control & ~_FPU_EXTENDED) | _FPU_EXTENDED;
    _FPU_SETCW(control);
#endif
}

namespace {
std::atomic<void (*)(int)> end_observer{nullptr};
std::atomic<void (*)()> exit_flush{nullptr};
std::atomic<void (*)()> end_cleanup{nullptr};
std::atomic<void (*)(int)> end_report{nullptr};
} // namespace

void host_set_exit_flush(void (*flush)()) {
    exit_flush.store(flush);
}

void host_set_end_cleanup(void (*cleanup)()) {
    end_cleanup.store(cleanup);
}

namespace {
std::atomic<void (*)()> signal_cleanup{nullptr};

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void on_ending_signal(int signal_number) {
    if (auto cleanup = signal_cleanup.load()) cleanup();
    // The handler was reset to the default on entry and the signal is not blocked
    // (SA_RESETHAND, SA_NODEFER): raising it again ends the process as it would have.
    raise(signal_number);
}
} // namespace

void host_on_ending_signals(void (*cleanup)()) {
    signal_cleanup.store(cleanup);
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

void host_set_end_report(void (*report)(int status)) {
    end_report.store(report);
}

void host_set_end_observer(void (*observer)(int status)) {
    end_observer.store(observer);
}

void host_process_end(int status) {
    if (auto flush = exit_flush.exchange(nullptr)) flush(); // once, even if it fails
    if (auto observer = end_observer.load()) observer(status);
    if (auto cleanup = end_cleanup.load()) cleanup();
    std::fflush(stdout);
    if (auto report = end_report.load()) report(status);
    std::fflush(stderr);
    // _exit, not exit: exit from a thread other than the window thread would run
    // FreeGLUT's teardown under the running event loop and lose the status.
    _exit(status);
}

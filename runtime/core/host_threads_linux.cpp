// Linux implementation of host_threads.h on POSIX threads and clocks.
#include "runtime/core/host_threads.h"

#include <algorithm>

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace {
// pthread_create passes a single void*, so the procedure's own address travels as the argument and
// is cast back here; nothing is allocated for the hand-over.
void* run_procedure(void* procedure) {
    reinterpret_cast<void (*)()>(procedure)();
    return nullptr;
}
} // namespace

bool host_start_thread(void (*procedure)()) {
    pthread_t thread;
    // Default attributes: default stack size, the creator's (normal) scheduling.
    if (pthread_create(&thread, nullptr, run_procedure, reinterpret_cast<void*>(procedure)) != 0)
        return false;
    // Nobody joins the thread, so it is detached for the system to reclaim its stack and
    // bookkeeping when it ends.
    pthread_detach(thread);
    return true;
}

namespace {
// Carries both values through the single pointer a new thread receives. It lives on the heap
// because the starter may return before the thread reads it.
struct thread_start {
    void (*procedure)(void*);
    void* argument;
};

void* run_with_argument(void* start) {
    // Copied and freed before the call, so a procedure that never returns does not hold the block.
    thread_start begin = *static_cast<thread_start*>(start);
    delete static_cast<thread_start*>(start);
    begin.procedure(begin.argument);
    return nullptr;
}
} // namespace

bool host_start_thread_with(void (*procedure)(void*), void* argument) {
    auto* start = new thread_start{procedure, argument};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, run_with_argument, start) != 0) {
        // No thread took ownership, so the block is freed here.
        delete start;
        return false;
    }
    pthread_detach(thread);
    return true;
}

int32_t host_usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

void host_sleep_ms(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal may cut the sleep short; sleep the rest.
    while (nanosleep(&left, &left) != 0) {
    }
}

uint64_t host_clock_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint64_t host_clock_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

int64_t host_wall_seconds() {
    return static_cast<int64_t>(time(nullptr));
}

int64_t host_local_ms_of_day() {
    return host_local_ns_of_day() / 1000000;
}

int64_t host_local_ns_of_day() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    // The hour is widened first so that the whole product is 64-bit: 01:02:03 is 3723 s, or
    // 3723000000000 ns before the fraction is added.
    return (static_cast<int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) *
               1000000000 +
           now.tv_nsec;
}

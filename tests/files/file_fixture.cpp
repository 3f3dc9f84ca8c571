// The file tests' fixture and the system-call table with planned failures.
#include "tests/files/file_fixture.h"

#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/host_files_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
// Puts counting and failing wrappers between the runtime's file layer and the system. SetUp copies
// system_file_calls into host_calls and replaces five entries; each wrapper consults the plans and
// limits kept in this namespace, then either fails with a chosen errno or passes the call on. The
// fail_ and limit_ functions only change that shared state, so they take effect at the next call
// and must come after SetUp, which clears them. TearDown puts the real table back before it closes
// what a test left open.
struct planned_failure {
    int skip = 0;
    int error = 0;
    int count = 0; // failures still to come
};
planned_failure open_failure, read_failure, write_failure, unlink_failure;
long write_budget = -1; // -1: unlimited
long bad_offset = -1;   // -1: every byte reads
int bad_offset_error = 0;
long opens = 0;
int open_flags = 0;
long reads = 0;
long bytes_asked = 0; // by reads
long writes = 0;
long reservations = 0;
int reservation_error = 0; // 0: reservations go to the system

// Counts down the successes first, then the failures: with skip 2, error EIO and count 1, calls
// one and two pass, the third fails with EIO and the fourth passes. errno is set only when the
// call is to fail.
bool strikes(planned_failure& plan) {
    if (plan.count == 0) return false;
    if (plan.skip > 0) {
        --plan.skip;
        return false;
    }
    --plan.count;
    errno = plan.error;
    return true;
}

int faulty_open(const char* path, int flags, mode_t mode) {
    ++opens;
    open_flags = flags;
    return strikes(open_failure) ? -1 : system_file_calls.open(path, flags, mode);
}

ssize_t faulty_pread(int handle, void* buffer, size_t count, off_t offset) {
    ++reads;
    bytes_asked += static_cast<long>(count);
    // Compares the end of the range: with bad_offset 100, 50 bytes at 50 still read, 51 bytes
    // fail, and so does a read that starts past 100. Such a failure uses up nothing of
    // read_failure.
    if (bad_offset >= 0 && offset + static_cast<off_t>(count) > bad_offset) {
        errno = bad_offset_error;
        return -1;
    }
    return strikes(read_failure) ? -1 : system_file_calls.pread(handle, buffer, count, offset);
}

ssize_t faulty_pwrite(int handle, const void* bytes, size_t count, off_t offset) {
    ++writes;
    if (strikes(write_failure)) return -1;
    // A budget of 10 lets two writes of 8 move 8 and then 2 bytes; the next returns 0 with no
    // system call. The clamp stops the budget at 0, so it cannot fall to -1, which means
    // unlimited.
    if (write_budget >= 0) {
        count = std::min(count, static_cast<size_t>(write_budget));
        write_budget -= static_cast<long>(count);
        if (count == 0) return 0;
    }
    return system_file_calls.pwrite(handle, bytes, count, offset);
}

// A disk set to refuse writes (a budget, or a planned failure) has no room to reserve
// either, as a full disk has none: the write then fails at the statement that wrote.
int faulty_fallocate(int handle, int mode, off_t offset, off_t length) {
    ++reservations;
    // The count stays above zero while a write plan is still skipping, so reservations are refused
    // before the first write fails.
    if (reservation_error != 0 || write_budget >= 0 || write_failure.count > 0) {
        errno = reservation_error != 0 ? reservation_error : ENOSPC;
        return -1;
    }
    return system_file_calls.fallocate(handle, mode, offset, length);
}

int faulty_unlink(const char* path) {
    return strikes(unlink_failure) ? -1 : system_file_calls.unlink(path);
}
} // namespace

void fail_open(int skip, int error, int count) {
    open_failure = {skip, error, count};
}
void fail_read(int skip, int error, int count) {
    read_failure = {skip, error, count};
}
void fail_write(int skip, int error, int count) {
    write_failure = {skip, error, count};
}
void fail_unlink(int skip, int error, int count) {
    unlink_failure = {skip, error, count};
}
void fail_reads_from(long offset, int error) {
    bad_offset = offset;
    bad_offset_error = error;
}
void limit_writes(long bytes) {
    write_budget = bytes;
}
long open_calls() {
    return opens;
}
int last_open_flags() {
    return open_flags;
}
long read_calls() {
    return reads;
}
long read_bytes_asked() {
    return bytes_asked;
}
long write_calls() {
    return writes;
}
long reserve_calls() {
    return reservations;
}
void fail_reservations(int error) {
    reservation_error = error;
}

int open_descriptor_count() {
    // The listing's own descriptor is among the entries, so compare two counts rather than read
    // one as exact.
    auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

void file_test::SetUp() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/quillform_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    pending_error = 0;
    temp_base = temp_mark();
    open_failure = read_failure = write_failure = unlink_failure = {};
    write_budget = -1;
    bad_offset = -1;
    opens = reads = writes = reservations = bytes_asked = 0;
    reservation_error = 0;
    // The whole table is copied first, so that calls without a wrapper here stay real.
    host_calls = system_file_calls;
    host_calls.open = faulty_open;
    host_calls.pread = faulty_pread;
    host_calls.pwrite = faulty_pwrite;
    host_calls.fallocate = faulty_fallocate;
    host_calls.unlink = faulty_unlink;
}

void file_test::TearDown() {
    // Comes first so that a failure still planned cannot strike while the channels close.
    host_calls = system_file_calls;
    close_all_channels();
    pending_error = 0;
    temp_cleanup(temp_base, 0);
    for (rt_string* v : variables) string_release(v);
    std::filesystem::remove_all(directory);
}

std::string file_test::path(std::string_view name) const {
    return directory + "/" + std::string(name);
}

rt_string* file_test::text(std::string_view bytes) {
    // A deque does not move its elements when it grows at the end, so the bytes behind earlier
    // strings stay where they are.
    return literal(texts.emplace_back(bytes));
}

rt_string* file_test::variable() {
    return variables.emplace_back(string_new(0, false));
}

void file_test::write_file(std::string_view file, std::string_view bytes) const {
    std::ofstream out(path(file), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file also gives an empty string; use exists to tell the two apart.
std::string file_test::read_file(std::string_view file) const {
    std::ifstream in(path(file), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool file_test::exists(std::string_view file) const {
    return std::filesystem::exists(path(file));
}

// Space reserved ahead of pending writes: a statement end inside reserved space makes
// no write, a full buffer goes out by itself, a file system that cannot reserve or a
// disk with no room gets its bytes at every statement end, and what was reserved past
// the end is given back when the file closes or the process ends.
#include "runtime/core/host_process.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/text_io.h"
#include "tests/files/file_fixture.h"
#include "tests/test_support.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using reserve_test = file_test;

// One statement: a line printed on channel 12, then the statement's end.
void print_statement(rt_string* line) {
    channel_print(12, line, false, false, true);
    secure_statement_writes();
}

struct file_space {
    long long size, allocated;
};

file_space space_of(const std::string& file) {
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    return {static_cast<long long>(info.st_size), static_cast<long long>(info.st_blocks) * 512};
}

long long whole_pages(long long bytes) {
    return (bytes + 4095) / 4096 * 4096;
}

TEST_F(reserve_test, statement_ends_inside_reserved_space_make_no_write) {
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    std::string expected;
    for (int n = 0; n < 1000; ++n) {
        std::string line = "line " + std::to_string(n);
        print_statement(text(line));
        expected += line + "\r\n";
        ASSERT_EQ(pending_error, 0u);
    }
    EXPECT_EQ(reserve_calls(), 1);
    EXPECT_EQ(write_calls(), 0);
    EXPECT_EQ(read_file("out"), ""); // every byte still waits, in reserved space
    EXPECT_EQ(space_of(path("out")).size, 0);
    int32_t slot = channel_slot(12);
    EXPECT_EQ(slot_position(slot), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(slot_size(slot), static_cast<int64_t>(expected.size())); // writes out first
    EXPECT_EQ(write_calls(), 1);
    EXPECT_EQ(read_file("out"), expected);
}

TEST_F(reserve_test, a_full_buffer_goes_out_by_itself) {
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    std::string line(98, 'x'); // 100 bytes with the line end
    const int lines_in_buffer = 64 * 1024 / 100;
    for (int n = 0; n < lines_in_buffer; ++n) print_statement(text(line));
    EXPECT_EQ(write_calls(), 0);
    print_statement(text(line)); // does not fit: the buffer goes out whole before it
    EXPECT_EQ(pending_error, 0u);
    EXPECT_EQ(write_calls(), 1);
    EXPECT_EQ(space_of(path("out")).size, lines_in_buffer * 100LL);
    close_file(12, true);
    EXPECT_EQ(space_of(path("out")).size, (lines_in_buffer + 1) * 100LL);
}

TEST_F(reserve_test, without_reservations_every_statement_end_writes_out) {
    struct row {
        const char* label;
        int error;
        long reservations; // tried over the three statements
    } rows[] = {
        {"a file system that cannot reserve", EOPNOTSUPP, 1},
        {"no such call", ENOSYS, 1},
        {"a disk with no room", ENOSPC, 1},
        {"a quota used up", EDQUOT, 1},
    };
    for (const row& r : rows) {
        fail_reservations(r.error);
        long reservations_before = reserve_calls(), writes_before = write_calls();
        open_file(name("out"), mode_output, 3, 0, 12, 0, false);
        std::string expected;
        for (const char* line : {"one", "two", "three"}) {
            print_statement(text(line));
            expected += std::string(line) + "\r\n";
            EXPECT_EQ(read_file("out"), expected) << r.label; // out at the statement's end
        }
        EXPECT_EQ(write_calls() - writes_before, 3) << r.label;
        EXPECT_EQ(reserve_calls() - reservations_before, r.reservations) << r.label;
        close_file(12, true);
        EXPECT_EQ(pending_error, 0u) << r.label;
    }
}

TEST_F(reserve_test, a_refused_reservation_is_tried_again_further_on) {
    fail_reservations(ENOSPC);
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    std::string item(60000, 'y');
    print_statement(text(item));
    EXPECT_EQ(reserve_calls(), 1);
    fail_reservations(0); // room again
    // Not at the next statements: only once the bytes reach past the refused range.
    int statements = 1;
    while (reserve_calls() == 1 && statements < 200) print_statement(text(item)), ++statements;
    EXPECT_EQ(reserve_calls(), 2);
    EXPECT_GT(statements * 60002LL, 4LL << 20);
    long writes = write_calls();
    print_statement(text("z"));
    EXPECT_EQ(write_calls(), writes); // deferred again
    close_file(12, true);
    EXPECT_EQ(space_of(path("out")).size, statements * 60002LL + 3);
}

TEST_F(reserve_test, space_reserved_past_the_end_is_given_back_at_close) {
    // The test's directory, and tmpfs where the machine has one.
    for (std::string folder : {directory, std::string("/dev/shm")}) {
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0) continue;
        std::string file = folder + "/quillform_reserve_" + std::to_string(getpid());
        open_file(text(file), mode_output, 3, 0, 12, 0, false);
        ASSERT_EQ(pending_error, 0u) << folder;
        for (int n = 0; n < 100; ++n) print_statement(text("a line of the file"));
        file_space reserved = space_of(file);
        EXPECT_EQ(reserved.size, 0) << folder;
        EXPECT_GE(reserved.allocated, 4LL << 20) << folder; // the reservation is real
        close_file(12, true);
        file_space closed = space_of(file);
        EXPECT_EQ(closed.size, 2000) << folder;
        EXPECT_LE(closed.allocated, whole_pages(closed.size)) << folder;
        unlink(file.c_str());
    }
}

TEST_F(reserve_test, space_reserved_past_the_end_is_given_back_when_the_process_ends) {
    std::string file = path("out");
    pid_t pid = fork();
    if (pid == 0) {
        answer_boxes_from_script();
        open_file(literal(file), mode_output, 3, 0, 12, 0, false);
        channel_print(12, literal("kept"), false, false, true);
        secure_statement_writes();
        host_process_end(0);
        _exit(99);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file("out"), "kept\r\n");
    EXPECT_LE(space_of(file).allocated, whole_pages(6));
}
} // namespace

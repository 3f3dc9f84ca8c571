// The host layer's memory seen from outside: every answer a caller gets is the one
// an unbuffered layer gives, two slots on one file see each other's writes, a failed
// write-out is told at the statement's end with the unbuffered column and position,
// pending bytes reach the file when the process ends without the shutdown, and
// over-long lines end in an error or in the stop request, never in a crash.
#include "runtime/core/flags.h"
#include "runtime/core/host_process.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/text_io.h"
#include "tests/files/file_fixture.h"
#include "tests/test_support.h"

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using cache_test = file_test;

std::string bytes_read(int32_t slot, int64_t at, int64_t count, int32_t expected_code) {
    std::string buffer(static_cast<size_t>(count), '?');
    EXPECT_EQ(slot_read(slot, at, buffer.data(), count), expected_code) << "at " << at;
    return buffer;
}

TEST_F(cache_test, reads_answer_as_unbuffered_ones) {
    write_file("f", "abcdef");
    int32_t slot = slot_open(name("f"), access_read | access_write, 0, open_existing);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(bytes_read(slot, at_position, 1, host_ok), "a");
    EXPECT_EQ(slot_position(slot), 1);
    EXPECT_EQ(slot_last_read_count(), 1);
    EXPECT_EQ(slot_at_end(slot), 0);
    // Short at the end: the rest is zeroed, the flag set, the count what came.
    EXPECT_EQ(bytes_read(slot, 4, 4, host_end_of_file), std::string("ef\0\0", 4));
    EXPECT_EQ(slot_position(slot), 6);
    EXPECT_EQ(slot_last_read_count(), 2);
    EXPECT_EQ(slot_at_end(slot), 1);
    EXPECT_EQ(slot_past_size(slot), 1);
    EXPECT_EQ(bytes_read(slot, at_position, 1, host_end_of_file), std::string(1, '\0'));
    EXPECT_EQ(slot_last_read_count(), 0);
    EXPECT_EQ(slot_position(slot), 6);
    // A step back and a full read clear the flag.
    EXPECT_EQ(slot_seek(slot, 5), host_ok);
    EXPECT_EQ(slot_past_size(slot), 0);
    EXPECT_EQ(bytes_read(slot, at_position, 1, host_ok), "f");
    EXPECT_EQ(slot_at_end(slot), 0);
    EXPECT_EQ(slot_size(slot), 6);
    // Past the end after a seek beyond it.
    EXPECT_EQ(bytes_read(slot, 9, 2, host_end_of_file), std::string(2, '\0'));
    EXPECT_EQ(slot_position(slot), 9);
}

TEST_F(cache_test, reads_after_writes_on_the_same_slot) {
    write_file("f", "abcdef");
    int32_t slot = slot_open(name("f"), access_read | access_write, 0, open_existing);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(bytes_read(slot, 0, 6, host_ok), "abcdef"); // now cached
    EXPECT_EQ(slot_seek(slot, 2), host_ok);
    EXPECT_EQ(slot_write_buffered(slot, "XY", 2), host_ok);
    EXPECT_EQ(slot_position(slot), 4);
    EXPECT_EQ(bytes_read(slot, 1, 4, host_ok), "bXYe");
    EXPECT_EQ(slot_seek(slot, 6), host_ok);
    EXPECT_EQ(slot_write_buffered(slot, "gh", 2), host_ok);
    EXPECT_EQ(slot_past_size(slot), 1); // the size counts the pending bytes
    EXPECT_EQ(slot_size(slot), 8);
    EXPECT_EQ(bytes_read(slot, 5, 4, host_end_of_file), std::string("fgh\0", 4));
    EXPECT_EQ(slot_write(slot, 0, "A", 1), host_ok); // straight through, cache dropped
    EXPECT_EQ(bytes_read(slot, 0, 2, host_ok), "Ab");
    EXPECT_EQ(read_file("f"), "AbXYefgh");
}

TEST_F(cache_test, large_reads_and_the_byte_26) {
    std::string big(200 * 1024, 'x');
    for (size_t i = 0; i < big.size(); i += 1000) big[i] = static_cast<char>('a' + i / 1000 % 26);
    write_file("big", big);
    int32_t slot = slot_open(name("big"), access_read, 0, open_existing);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(bytes_read(slot, 50000, 100000, host_ok), big.substr(50000, 100000));
    // Byte reads come from one fill of the cache.
    EXPECT_EQ(slot_seek(slot, 150000 - 20000), host_ok);
    long before = read_calls();
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(bytes_read(slot, at_position, 1, host_ok)[0], big[130000 + i]);
    EXPECT_LE(read_calls() - before, 1);
    slot_close(slot);

    write_file("in", "A\x1a"
                     "B\r\n");
    open_file(name("in"), mode_input, 2, 0, 13, 0, false);
    rt_string* line = variable();
    channel_read_line(13, line);
    EXPECT_EQ(view_of(line), "A");
    int32_t in = channel_slot(13);
    EXPECT_EQ(slot_position(in), 1); // standing on the 26, which every read meets again
    EXPECT_EQ(slot_at_end(in), 1);
    EXPECT_EQ(slot_last_read_count(), 1);
    EXPECT_EQ(channel_at_eof(13), -1);
}

TEST_F(cache_test, two_slots_on_one_file_see_each_others_writes) {
    int32_t writer = slot_open(name("f"), access_write, 0, create_or_truncate);
    int32_t reader = slot_open(name("f"), access_read, 0, open_existing);
    ASSERT_GE(writer, 0);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(slot_write_buffered(writer, "hello", 5), host_ok);
    EXPECT_EQ(slot_size(reader), 5);
    EXPECT_EQ(bytes_read(reader, 0, 5, host_ok), "hello"); // the reader caches it now
    EXPECT_EQ(slot_seek(writer, 1), host_ok);
    EXPECT_EQ(slot_write_buffered(writer, "EY", 2), host_ok);
    EXPECT_EQ(bytes_read(reader, 0, 5, host_ok), "hEYlo");
    EXPECT_EQ(slot_write(writer, 5, "!", 1), host_ok);
    EXPECT_EQ(bytes_read(reader, 3, 3, host_ok), "lo!");

    // The same through channels: a line printed on one number is read on another.
    open_file(name("g"), mode_output, 3, 0, 12, 0, false);
    channel_print(12, text("abc"), false, false, true);
    open_file(name("g"), mode_input, 2, 0, 13, 0, false);
    ASSERT_EQ(pending_error, 0u);
    rt_string* line = variable();
    EXPECT_EQ(channel_at_eof(13), 0);
    channel_read_line(13, line);
    EXPECT_EQ(view_of(line), "abc");
    EXPECT_EQ(channel_at_eof(13), -1);
    channel_print(12, text("def"), false, false, true);
    EXPECT_EQ(channel_at_eof(13), -1); // the flag stays until a read delivers again
    channel_read_line(13, line);
    EXPECT_EQ(view_of(line), "def");
    EXPECT_EQ(pending_error, 0u);
}

// A slot that has read a file whole knows where it ends. Another open of the file
// makes it forget its bytes, and with them that end: it reads the file again, never an
// empty file at the start of what it had cached.
TEST_F(cache_test, another_open_of_the_file_leaves_a_reader_reading) {
    write_file("f", "abc\r\ndef\r\n");
    int32_t first = slot_open(name("f"), access_read, 0, open_existing);
    ASSERT_GE(first, 0);
    EXPECT_EQ(bytes_read(first, 0, 2, host_ok), "ab"); // the whole file is cached
    int32_t second = slot_open(name("f"), access_read, 0, open_existing);
    ASSERT_GE(second, 0);
    EXPECT_EQ(bytes_read(first, 0, 3, host_ok), "abc");
    EXPECT_EQ(bytes_read(first, 5, 4, host_ok), "def\r");
    EXPECT_EQ(slot_past_size(first), 0);
    // And through channels, whose line reads take the cached bytes.
    open_file(name("f"), mode_input, 2, 0, 13, 0, false);
    open_file(name("f"), mode_input, 2, 0, 14, 0, false);
    rt_string* line = variable();
    for (int32_t number : {13, 14}) {
        channel_read_line(number, line);
        EXPECT_EQ(view_of(line), "abc") << number;
        EXPECT_EQ(channel_at_eof(number), 0) << number;
    }
    EXPECT_EQ(pending_error, 0u);
}

TEST_F(cache_test, a_failed_write_out_is_told_at_the_statement_end) {
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    int32_t slot = channel_slot(12);
    // One statement, three items; the disk takes four bytes: "ab", " ", "c".
    channel_print(12, text("ab"), true, false, false);
    channel_print(12, text("cd"), true, false, false);
    channel_print(12, text("ef"), false, false, true);
    EXPECT_EQ(pending_error, 0u);
    limit_writes(4);
    secure_statement_writes();
    EXPECT_EQ(pending_error, 75u);
    // As the unbuffered print of "cd" left it: the column before it, the position
    // after the byte that went out.
    EXPECT_EQ(channel_of(12).column, 4);
    EXPECT_EQ(slot_position(slot), 4);
    EXPECT_EQ(read_file("out"), "ab c");
    // The next statement fails in the same way, at the same place.
    pending_error = 0;
    channel_print(12, text("z"), false, false, true);
    secure_statement_writes();
    EXPECT_EQ(pending_error, 75u);
    EXPECT_EQ(slot_position(slot), 4);
    // Room again: the statement's bytes go on where the others stopped.
    pending_error = 0;
    limit_writes(-1);
    channel_print(12, text("z"), false, false, true);
    secure_statement_writes();
    EXPECT_EQ(pending_error, 0u);
    EXPECT_EQ(channel_of(12).column, 1);
    EXPECT_EQ(read_file("out"), "ab cz\r\n");
}

TEST_F(cache_test, a_failed_write_out_is_told_before_a_read_of_the_file) {
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    write_file("out2", "x\r\n");
    channel_print(12, text("abc"), false, false, true);
    fail_write(0, EIO);
    open_file(name("out2"), mode_input, 2, 0, 13, 0, false); // an open writes out first
    EXPECT_EQ(pending_error, 75u);
    EXPECT_EQ(channel_lookup(13), channel_free); // the statement stopped at the failure
}

TEST_F(cache_test, pending_bytes_reach_the_file_when_the_process_ends_at_once) {
    struct row {
        const char* label;
        void (*end)();
        int status;
    } rows[] = {
        {"a critical error", [] { rt_error(507); }, failure_exit_status},
        {"the process end", [] { host_process_end(0); }, 0},
    };
    for (const row& r : rows) {
        std::string file = path("out");
        pid_t pid = fork();
        if (pid == 0) {
            answer_boxes_from_script();
            open_file(literal(file), mode_output, 3, 0, 12, 0, false);
            channel_print(12, literal("kept"), false, false, true);
            r.end();
            _exit(99);
        }
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << r.label;
        EXPECT_EQ(WEXITSTATUS(status), r.status) << r.label;
        EXPECT_EQ(read_file("out"), "kept\r\n") << r.label;
    }
}

TEST_F(cache_test, an_over_long_line_ends_in_out_of_string_space) {
    std::string long_line((64 << 20) + 1, 'x');
    write_file("in", long_line + "\r\nnext\r\n");
    std::string().swap(long_line);
    open_file(name("in"), mode_input, 2, 0, 13, 0, false);
    rt_string* line = variable();
    string_assign(line, text("unchanged"));
    channel_read_line(13, line);
    EXPECT_EQ(pending_error, 14u);
    EXPECT_EQ(view_of(line), "unchanged");
    pending_error = 0;
    channel_read_line(13, line); // the rest of the long line was skipped
    EXPECT_EQ(view_of(line), "next");
    EXPECT_EQ(channel_at_eof(13), -1);
}

TEST_F(cache_test, a_long_read_returns_when_the_program_is_stopped) {
    write_file("in", std::string(16 << 20, 'x') + "\r\n");
    open_file(name("in"), mode_input, 2, 0, 13, 0, false);
    rt_string* line = variable();
    string_assign(line, text("unchanged"));
    stop_requested.store(1);
    channel_read_line(13, line);
    stop_requested.store(0);
    EXPECT_EQ(pending_error, 0u);
    EXPECT_EQ(view_of(line), "unchanged");
    int64_t stopped_at = slot_position(channel_slot(13));
    EXPECT_GT(stopped_at, 0);
    EXPECT_LT(stopped_at, 16 << 20); // it returned early, well before the line end
}
} // namespace

namespace {
// A reader that comes back and forth between two places near each other, as the point
// store looks up the corners of a face in two rows, gets windows that take in both:
// a few fills for thousands of lookups, each answer the file's own bytes.
TEST_F(cache_test, a_reader_that_comes_back_keeps_wide_windows) {
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
    write_file("points", big);
    int32_t slot = slot_open(name("points"), access_read, 0, open_existing);
    ASSERT_GE(slot, 0);
    long before = read_calls();
    for (int64_t at = 100000; at < 500000; at += 24) {
        ASSERT_EQ(bytes_read(slot, at, 24, host_ok), big.substr(size_t(at), 24)) << at;
        ASSERT_EQ(bytes_read(slot, at + 24000, 24, host_ok), big.substr(size_t(at + 24000), 24));
    }
    EXPECT_LE(read_calls() - before, 40) << "the windows were too small";
    slot_close(slot);
}
} // namespace

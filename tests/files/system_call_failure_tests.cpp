// Every entry of the system-call table made to fail, one row each: what the file
// services then answer, and that no failure of the program's own bookkeeping calls
// (a look at a file, a close, a cut at the end) shows. The transfers and opens have
// their own rows beside their operations; these are the other calls, and the failures
// on the paths that read from the cache (a fill that fails, after a jump too).
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/host_files_posix.h"
#include "runtime/files/open_files.h"
#include "runtime/files/text_io.h"
#include "tests/files/file_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {
// The next call of the planned entry fails with `error`, after `skip` that work.
struct planned {
    const char* call = "";
    int skip = 0;
    int error = 0;
    bool strikes(const char* name) {
        if (std::string_view(call) != name) return false;
        if (skip-- > 0) return false;
        call = "";
        errno = error;
        return true;
    }
};
planned plan;

int stat_handle_failing(int handle, struct stat* info) {
    return plan.strikes("stat_handle") ? -1 : system_file_calls.stat_handle(handle, info);
}
int stat_path_failing(const char* path, struct stat* info) {
    return plan.strikes("stat_path") ? -1 : system_file_calls.stat_path(path, info);
}
int close_failing(int handle) {
    if (plan.strikes("close")) {
        system_file_calls.close(handle); // Linux has released it even then
        return -1;
    }
    return system_file_calls.close(handle);
}
int ftruncate_failing(int handle, off_t length) {
    return plan.strikes("ftruncate") ? -1 : system_file_calls.ftruncate(handle, length);
}
DIR* open_directory_failing(const char* path) {
    return plan.strikes("open_directory") ? nullptr : system_file_calls.open_directory(path);
}
dirent* read_directory_failing(DIR* directory) {
    return plan.strikes("read_directory") ? nullptr : system_file_calls.read_directory(directory);
}
int close_directory_failing(DIR* directory) {
    int result = system_file_calls.close_directory(directory);
    return plan.strikes("close_directory") ? -1 : result;
}
char* current_directory_failing() {
    return plan.strikes("current_directory") ? nullptr : system_file_calls.current_directory();
}
char* real_path_failing(const char* path) {
    return plan.strikes("real_path") ? nullptr : system_file_calls.real_path(path);
}
int set_blocking_failing(int handle) {
    return plan.strikes("set_blocking") ? -1 : system_file_calls.set_blocking(handle);
}
int make_temporary_failing(char* path_template) {
    return plan.strikes("make_temporary") ? -1 : system_file_calls.make_temporary(path_template);
}

class system_call_test : public file_test {
  protected:
    void SetUp() override {
        file_test::SetUp();
        plan = {};
        host_calls.stat_handle = stat_handle_failing;
        host_calls.stat_path = stat_path_failing;
        host_calls.close = close_failing;
        host_calls.ftruncate = ftruncate_failing;
        host_calls.open_directory = open_directory_failing;
        host_calls.read_directory = read_directory_failing;
        host_calls.close_directory = close_directory_failing;
        host_calls.current_directory = current_directory_failing;
        host_calls.real_path = real_path_failing;
        host_calls.set_blocking = set_blocking_failing;
        host_calls.make_temporary = make_temporary_failing;
    }

    // Opens "in" for input as 13, reads its lines and tells what came, with the error.
    std::string lines_read() {
        open_file(name("in"), mode_input, 2, 0, 13, 0, false);
        std::string told;
        rt_string* line = variable();
        for (int i = 0; i < 10 && pending_error == 0 && channel_at_eof(13) == 0; ++i) {
            channel_read_line(13, line);
            told += std::string(view_of(line)) + "|";
        }
        told += " error " + std::to_string(pending_error);
        pending_error = 0;
        close_file(13, true);
        return told;
    }
};

TEST_F(system_call_test, each_call_of_an_open_and_a_read) {
    write_file("in", "ab\r\ncd\r\n");
    struct row {
        const char* label;
        planned failure;
        std::string told;
    } rows[] = {
        {"nothing fails", {}, "ab|cd| error 0"},
        // The look before the open: taken as no look, and the open tells the rest.
        {"the look at the path", {"stat_path", 0, EIO}, "ab|cd| error 0"},
        // The look at what was opened: a file that cannot be told a file is refused.
        {"the look at the open file", {"stat_handle", 0, EIO}, " error 70"},
        // Which file it is: not known, so it is taken as the same file as every other.
        {"the file's identity", {"stat_handle", 1, EIO}, "ab|cd| error 0"},
        // The size, asked for the first-byte peek: not known, so asked again later.
        {"the size", {"stat_handle", 2, EIO}, "ab|cd| error 0"},
        {"making the file wait again", {"set_blocking", 0, EBADF}, "ab|cd| error 0"},
        {"the close", {"close", 0, EIO}, "ab|cd| error 0"},
    };
    for (const row& r : rows) {
        plan = r.failure;
        EXPECT_EQ(lines_read(), r.told) << r.label;
        EXPECT_EQ(read_file("in"), "ab\r\ncd\r\n") << r.label;
    }
}

TEST_F(system_call_test, each_call_of_a_deletion) {
    struct row {
        const char* label;
        planned failure;
        uint32_t error;
        bool deleted;
    } rows[] = {
        {"nothing fails", {}, 0, true},
        {"the directory cannot be opened", {"open_directory", 0, EACCES}, 53, false},
        {"the directory cannot be read", {"read_directory", 0, EIO}, 53, false},
        {"the directory cannot be closed", {"close_directory", 0, EIO}, 0, true},
        {"the look at a match", {"stat_path", 0, EIO}, 0, true},
    };
    for (const row& r : rows) {
        write_file("old.tmp", "x");
        pending_error = 0;
        plan = r.failure;
        delete_files(name("*.tmp"));
        EXPECT_EQ(pending_error, r.error) << r.label;
        EXPECT_EQ(!exists("old.tmp"), r.deleted) << r.label;
    }
    pending_error = 0;
}

// The space reserved past the end is given back with a cut to the file's size; when
// the cut fails the file keeps its bytes and its size, and the close reports nothing.
TEST_F(system_call_test, the_cut_at_a_close) {
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    channel_print(12, text("abc"), false, false, true);
    secure_statement_writes(); // reserves space ahead of the pending bytes
    plan = {"ftruncate", 0, EIO};
    close_file(12, true);
    EXPECT_EQ(pending_error, 0u);
    EXPECT_EQ(read_file("out"), "abc\r\n");
}

TEST_F(system_call_test, names_compared_without_the_current_or_real_directory) {
    write_file("f", "x");
    for (const char* call : {"current_directory", "real_path"}) {
        plan = {call, 0, EIO};
        // Both exist: their identities answer, and no path is resolved.
        EXPECT_TRUE(same_file_named(name("f"), name("f"))) << call;
        plan = {call, 0, EIO};
        EXPECT_TRUE(same_file_named(name("new"), name("new"))) << call;
        plan = {call, 0, EIO};
        EXPECT_FALSE(same_file_named(name("new"), name("other"))) << call;
    }
}

// Without unnamed files in the current directory and /tmp, the scratch file is a named
// one whose name goes at once; without that either, there is no scratch file.
TEST_F(system_call_test, a_scratch_file_without_a_name) {
    fail_open(0, EOPNOTSUPP, 2);
    int32_t named = slot_open_scratch();
    ASSERT_GE(named, 0);
    EXPECT_EQ(slot_write(named, 0, "abc", 3), host_ok);
    char back[3] = {};
    EXPECT_EQ(slot_read(named, 0, back, 3), host_ok);
    EXPECT_EQ(std::string(back, 3), "abc");
    slot_close(named);
    fail_open(0, EOPNOTSUPP, 2);
    plan = {"make_temporary", 0, ENOSPC};
    EXPECT_EQ(slot_open_scratch(), host_disk_full);
}

// The cache fills where a reader reads; a fill that fails leaves the reader to read the
// long way, which meets the failure at its own byte, or reads on where the medium
// gives the bytes again: a jump to far away and a read there is no different.
TEST_F(system_call_test, a_fill_that_fails) {
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    write_file("in", bytes);
    open_file(name("in"), mode_input, 2, 0, 13, 0, false);
    rt_string* line = variable();
    struct row {
        const char* label;
        int64_t at;
        bool lasting; // every read from the line on fails, not just the next
        std::string line;
        uint32_t error;
    } rows[] = {
        {"one fill fails", 200000, false, "", 0},
        {"the medium fails there", 100000, true, "unchanged", 75},
        {"after a jump back, one fill fails", 1000, false, "", 0},
        {"after a jump on, the medium fails there", 250000, true, "unchanged", 75},
    };
    for (const row& r : rows) {
        string_assign(line, text("unchanged"));
        int64_t start = int64_t(bytes.find("\r\n", size_t(r.at))) + 2;
        size_t end = bytes.find("\r\n", size_t(start));
        seek_channel(13, start);
        if (r.lasting)
            fail_reads_from(start, EIO);
        else
            fail_read(0, EIO);
        channel_read_line(13, line);
        std::string expected =
            r.line.empty() ? bytes.substr(size_t(start), end - size_t(start)) : r.line;
        EXPECT_EQ(std::string(view_of(line)), expected) << r.label;
        EXPECT_EQ(pending_error, r.error) << r.label;
        pending_error = 0;
        fail_reads_from(-1, 0);
        fail_read(0, 0, 0);
    }
}
} // namespace

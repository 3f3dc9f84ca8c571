// File channels: open errors and what they leave behind, the modes, the number
// table, close, the older open by letter, and deletion by pattern.
#include "runtime/core/memory.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/text_io.h"
#include "tests/files/file_fixture.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
using channel_test = file_test;

// The channel table knows only the slot number, while access and lock flags belong to the slot, so
// this goes through both. The number must be open when it is called, and the snapshot is returned
// by value.
slot_snapshot record_of(int32_t file_number) {
    return slot_snapshot_of(channel_slot(file_number));
}

// Each row is an open that has to fail. The three things checked for each are the error told, that
// the number can be used again, and, after the loop, that nothing was left open or changed on
// disk.
TEST_F(channel_test, failed_opens_leave_the_number_free) {
    ASSERT_EQ(mkdir(path("d").c_str(), 0777), 0);
    write_file("f", "x");
    struct row {
        const char* label;
        const char* file; // in the test's directory, or as typed for device names
        int32_t mode, access, number;
        // A non-zero value is handed to fail_open, so errors such as EMFILE or ENOSPC can be
        // tested without bringing the system into that state. With 0 the open fails by itself,
        // from the name or the arguments.
        int fault; // errno of a failing open, or 0
        uint32_t error;
    } rows[] = {
        {"missing file", "nothing", mode_input, 2, 13, 0, 53},
        {"missing directory", "no/such", mode_input, 2, 13, 0, 76},
        {"missing directory, output", "no/such", mode_output, 3, 12, 0, 76},
        {"permission denied", "f", mode_input, 2, 13, EACCES, 70},
        {"a directory", "d", mode_input, 2, 13, 0, 70},
        {"too many files", "f", mode_output, 3, 12, EMFILE, 53},
        // Told as the statements have always told them, each under its own host code.
        {"a full disk", "f", mode_output, 3, 12, ENOSPC, 61},
        {"an unlisted failure", "f", mode_input, 2, 13, ELOOP, 53},
        {"no medium", "f", mode_input, 0, 13, ENOMEDIUM, 68},
        {"malformed device", "COM:", mode_input, 0, 13, 0, 64},
        {"device unavailable", "COM1:", mode_output, 0, 12, 0, 68},
        {"a mode out of range", "f", 6, 0, 13, 0, 54},
        {"an access out of range", "f", mode_input, 4, 13, 0, 5},
    };
    // Taken before the first row and compared after the last, so one descriptor left behind by any
    // of the thirteen rows shows up as a difference.
    int descriptors = open_descriptor_count();
    for (const row& r : rows) {
        // The error stays pending until someone clears it, so without this line a row could pass
        // on the error of the row before.
        pending_error = 0;
        if (r.fault) fail_open(0, r.fault);
        bool device = std::string_view(r.file).starts_with("COM");
        open_file(device ? text(r.file) : name(r.file), r.mode, r.access, 0, r.number, 0, false);
        EXPECT_EQ(pending_error, r.error) << r.label;
        EXPECT_EQ(channel_lookup(r.number), channel_free) << r.label;
    }
    EXPECT_EQ(open_descriptor_count(), descriptors);
    // Two of the rows open "f" for output and fail. An output open that succeeds empties the file,
    // so the "x" still being here shows that a failed one does not touch the contents.
    EXPECT_EQ(read_file("f"), "x");
}

// Number 12 is opened first so that the "already open" row has something to collide with. The
// other rows need no open channel.
TEST_F(channel_test, open_argument_errors) {
    write_file("f", "x");
    open_file(name("f"), mode_input, 0, 0, 12, 0, false);
    ASSERT_EQ(pending_error, 0u);
    struct row {
        const char* label;
        int32_t mode, number;
        int64_t length;
        // Says whether the statement named a record length at all. The first three rows pass
        // length 0 with false and are judged by their number alone; the same 0 with true is error
        // 5.
        bool given;
        uint32_t error;
    } rows[] = {
        {"number 0", mode_input, 0, 0, false, 52},
        {"number -3", mode_input, -3, 0, false, 52},
        {"already open", mode_input, 12, 0, false, 55},
        {"record length 0", mode_random, 13, 0, true, 5},
        {"record length -2", mode_random, 13, -2, true, 5},
    };
    for (const row& r : rows) {
        pending_error = 0;
        open_file(name("f"), r.mode, 0, 0, r.number, r.length, r.given);
        EXPECT_EQ(pending_error, r.error) << r.label;
    }
    // The refused second open of 12 must not close or replace the channel that was there, and the
    // two refused record lengths must not leave 13 taken.
    EXPECT_EQ(channel_lookup(12), channel_open);
    EXPECT_EQ(channel_lookup(13), channel_free);
}

// Each row checks the file twice, since the open and the print change it separately: output
// empties the file already at the open, while append leaves it as it was until something is
// printed.
TEST_F(channel_test, output_and_append_opens) {
    const std::string full(500, 'x');
    struct row {
        const char* label;
        std::string before; // empty: no file
        int32_t mode, access;
        std::string opened, printed; // the file after the open, and after printing "ab"
    } rows[] = {
        {"output empties a file", full, mode_output, 3, "", "ab"},
        {"output creates a file", "", mode_output, 3, "", "ab"},
        {"append writes at the end", "0123456789", mode_append, 0, "0123456789", "0123456789ab"},
        {"append creates a file", "", mode_append, 0, "", "ab"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        // The rows share one file name, so the file of the row before has to go. The result is
        // ignored because on the first pass there is nothing to remove.
        std::remove(path("f").c_str());
        if (!r.before.empty()) write_file("f", r.before);
        open_file(name("f"), r.mode, r.access, 0, 12, 0, false);
        ASSERT_EQ(pending_error, 0u);
        // An append channel is kept as an output channel once it is open; what differs is only
        // where its first byte goes. Code that looks at the mode later cannot tell the two apart.
        EXPECT_EQ(channel_of(12).mode, mode_output);
        EXPECT_EQ(read_file("f"), r.opened);
        // The last argument asks for the line end. With false the file gains exactly "ab", with
        // true it would gain "ab\r\n".
        channel_print(12, text("ab"), false, false, false);
        // Printed bytes wait in the buffer, so the file is read only after the close has written
        // them out.
        close_file(12, true);
        EXPECT_EQ(read_file("f"), r.printed);
    }
}

// Three channels stand on one file at the same time, and the second denies both reading and
// writing to others. The third open is still expected to succeed, so the lock codes do not keep
// out opens made by the same process.
TEST_F(channel_test, random_and_binary_opens) {
    write_file("f", "xyz");
    open_file(name("f"), 0, 0, 0, 1, 0, false); // mode 0 is random
    open_file(name("f"), mode_random, 0, 2, 2, 64, true);
    open_file(name("f"), mode_binary, 0, 0, 3, -1, true); // -1: no length given
    ASSERT_EQ(pending_error, 0u);
    EXPECT_EQ(channel_of(1).mode, mode_random);
    // Channel 1 was opened with no length given, so the 0 passed for it is not used and the
    // default of 128 applies.
    EXPECT_EQ(channel_of(1).record_length, 128);
    EXPECT_EQ(channel_of(2).record_length, 64);
    EXPECT_TRUE(std::all_of(channel_of(2).record_buffer, channel_of(2).record_buffer + 64,
                            [](uint8_t b) { return b == 0; }));
    // Lock code 2 denies both reading and writing, so the two flags add up to 2.
    EXPECT_EQ(record_of(2).deny_read + record_of(2).deny_write, 2);
    EXPECT_EQ(channel_of(3).mode, mode_binary);
    EXPECT_TRUE(record_of(3).can_read && record_of(3).can_write);
    EXPECT_EQ(read_file("f"), "xyz");
}

// Taken together the rows give the code tables. Access 0 and 1 both read and write, 2 only reads,
// 3 only writes. Lock 0 and 1 deny nothing, 2 denies both, 3 denies reading and 4 denies writing.
TEST_F(channel_test, access_and_lock_codes) {
    write_file("f", "x");
    struct row {
        int32_t access, lock;
        uint8_t can_read, can_write, deny_read, deny_write;
    } rows[] = {
        {0, 0, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}, {2, 2, 1, 0, 1, 1},
        {3, 3, 0, 1, 1, 0}, {2, 4, 1, 0, 0, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "access " << r.access << ", lock " << r.lock);
        open_file(name("f"), mode_binary, r.access, r.lock, 7, 0, false);
        ASSERT_EQ(pending_error, 0u);
        slot_snapshot f = record_of(7);
        EXPECT_EQ(f.can_read, r.can_read);
        EXPECT_EQ(f.can_write, r.can_write);
        EXPECT_EQ(f.deny_read, r.deny_read);
        EXPECT_EQ(f.deny_write, r.deny_write);
        // Number 7 is used by every row, and an open on a number still in use would be error 55.
        close_file(7, true);
    }
    // A binary open keeps the contents even when it has write access only, unlike an output open.
    EXPECT_EQ(read_file("f"), "x");
}

// With access 0 the caller left the choice open, so a refused read-write open is tried again for
// reading only. The injected refusal hits one open, which lets the second try through. With access
// 1 the caller asked for both, so the same refusal is told as error 70.
TEST_F(channel_test, random_opens_fall_back_only_without_an_access) {
    write_file("f", "x");
    fail_open(0, EACCES);
    open_file(name("f"), mode_random, 0, 0, 1, 0, false);
    ASSERT_EQ(pending_error, 0u);
    EXPECT_TRUE(record_of(1).can_read);
    EXPECT_FALSE(record_of(1).can_write);
    fail_open(0, EACCES);
    open_file(name("f"), mode_random, 1, 0, 2, 0, false);
    EXPECT_EQ(pending_error, 70u);
    EXPECT_EQ(channel_lookup(2), channel_free);
}

TEST_F(channel_test, a_record_buffer_without_memory_undoes_the_open) {
    write_file("f", "x");
    open_file(name("f"), mode_random, 0, 0, 5, 0, false);
    close_file(5, true); // a free slot and room in the table: no other allocation
    int descriptors = open_descriptor_count();
    // The name is made before memory is cut off, so that the allocation which fails is the record
    // buffer's and not one made for the argument.
    rt_string* file = name("f");
    memory_fail_after(0);
    open_file(file, mode_random, 0, 0, 5, 0, false);
    EXPECT_EQ(pending_error, 7u);
    EXPECT_EQ(channel_lookup(5), channel_free);
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

// An input open already reads from the file, so a read error can come up inside the open
// statement. The error is told, yet the channel counts as open and stands at position 0.
TEST_F(channel_test, a_failed_first_byte_leaves_the_input_open) {
    write_file("f", "abc");
    struct row {
        int error;
        uint32_t expected;
    } rows[] = {{EACCES, 70}, {EIO, 75}};
    for (const row& r : rows) {
        pending_error = 0;
        fail_reads_from(0, r.error);
        open_file(name("f"), mode_input, 2, 0, 13, 0, false);
        // The read failure lasts until it is switched off, so it is ended here, before the next
        // row arms its own.
        fail_reads_from(-1, 0);
        EXPECT_EQ(pending_error, r.expected);
        EXPECT_EQ(channel_lookup(13), channel_open);
        EXPECT_EQ(slot_position(channel_slot(13)), 0);
        // The error of this row is still pending, and an ordinary close does nothing then. This
        // one closes all the same, which frees 13 for the next row.
        close_all_channels();
    }
}

TEST_F(channel_test, the_table_grows_to_the_number_looked_up) {
    // The size is read at run time because the table may already have grown. After the lookup the
    // table is exactly as large as the number asked for, and the number itself is still free.
    int32_t beyond = channel_table_size() + 1000;
    EXPECT_EQ(channel_lookup(beyond), channel_free);
    EXPECT_EQ(channel_table_size(), beyond);
    // Without memory for the table: error 67 and the table stays as it was.
    memory_fail_after(0);
    EXPECT_EQ(channel_lookup(beyond + 10), channel_no_room);
    EXPECT_EQ(pending_error, 67u);
    EXPECT_EQ(channel_table_size(), beyond);
}

// The second argument of close_file says whether a number was given. With true, 0 is just a number
// that is not open and is ignored; with false, 0 stands for closing everything.
TEST_F(channel_test, closing) {
    write_file("f", "x");
    for (int32_t number : {12, 13, 14}) open_file(name("f"), mode_input, 0, 0, number, 0, false);
    // Numbers that are not open are ignored without error.
    for (int32_t number : {7, 0, -1, channel_table_size() + 1}) close_file(number, true);
    EXPECT_EQ(pending_error, 0u);
    close_file(13, true);
    EXPECT_EQ(channel_lookup(13), channel_free);
    // While an error is pending a close does nothing...
    pending_error = 62;
    close_file(0, false);
    EXPECT_EQ(channel_lookup(12), channel_open);
    // ...but the shutdown's close of everything still closes.
    int descriptors = open_descriptor_count();
    close_all_channels();
    EXPECT_EQ(channel_lookup(12), channel_free);
    EXPECT_EQ(channel_lookup(14), channel_free);
    // Number 13 was closed before the count was taken, so only 12 and 14 are left to give back a
    // descriptor each.
    EXPECT_EQ(open_descriptor_count(), descriptors - 2);
    // Cleared so that the last two steps run normally: now the same close_file(0, false) that did
    // nothing above closes the channel.
    pending_error = 0;
    open_file(name("f"), mode_input, 0, 0, 12, 0, false);
    close_file(0, false);
    EXPECT_EQ(channel_lookup(12), channel_free);
}

TEST_F(channel_test, reopening_a_number_reads_from_the_first_byte) {
    write_file("f", "first\r\nsecond\r\n");
    rt_string* line = variable();
    // The second pass would give "second" or an end of file if the position or the cached bytes of
    // the first pass outlived the close.
    for (int pass = 0; pass < 2; ++pass) {
        open_file(name("f"), mode_input, 2, 0, 16, 0, false);
        channel_read_line(16, line);
        EXPECT_EQ(view_of(line), "first") << pass;
        close_file(16, true);
    }
}

TEST_F(channel_test, temporary_names_are_released) {
    write_file("f", "x");
    // The strings made by name() are temporaries which the called statement has to release. The
    // mark must be back here after an open that works, one that fails with 55 and a deletion that
    // finds nothing, so the failing paths are covered as well.
    int32_t top = temp_mark();
    open_file(name("f"), mode_input, 0, 0, 12, 0, false);
    open_file(name("f"), mode_input, 0, 0, 12, 0, false); // 55
    pending_error = 0;
    delete_files(name("nothing"));
    EXPECT_EQ(temp_mark(), top);
}

struct deletion_row {
    const char* label;
    std::vector<const char*> files, directories;
    const char* pattern;
    uint32_t error;
    // Has to be written in sorted order, because the test sorts the names it finds but compares
    // them with this list as it stands.
    std::vector<const char*> left;
};

// Patterns match files only: a directory that fits is passed over, and if nothing else fits the
// answer is 53. A question mark takes one character, not one byte, so "caf?.t" matches the name
// whose fourth character is two bytes long, but not "caf.t", where no character is left for it.
TEST_F(channel_test, deleting_by_pattern) {
    const deletion_row rows[] = {
        {"two files and a directory",
         {"a.tmp", "b.tmp", "c.txt"},
         {"d.tmp"},
         "*.tmp",
         0,
         {"c.txt", "d.tmp"}},
        {"one name", {"a.tmp", "b.tmp"}, {}, "a.tmp", 0, {"b.tmp"}},
        {"question marks, one character each",
         {"caf\xC3\xA9.t", "cafe.t", "caf.t"},
         {},
         "caf?.t",
         0,
         {"caf.t"}},
        {"brackets are no wildcards", {"x[1]", "x1"}, {}, "x[1]", 0, {"x1"}},
        {"nothing matches", {"a.tmp"}, {}, "*.obj", 53, {"a.tmp"}},
        {"only a directory matches", {}, {"d.tmp"}, "*.tmp", 53, {"d.tmp"}},
        {"an empty last part", {"a"}, {}, "", 53, {"a"}},
    };
    for (const deletion_row& r : rows) {
        SCOPED_TRACE(r.label);
        // Every row starts with an empty directory, as files left over from the row before would
        // show up in the listing.
        std::filesystem::remove_all(path("w"));
        ASSERT_EQ(mkdir(path("w").c_str(), 0777), 0);
        for (const char* f : r.files) write_file(std::string("w/") + f, "x");
        for (const char* d : r.directories) mkdir(path(std::string("w/") + d).c_str(), 0777);
        pending_error = 0;
        delete_files(name(std::string("w/") + r.pattern));
        EXPECT_EQ(pending_error, r.error);
        std::vector<std::string> left, expected(r.left.begin(), r.left.end());
        for (const auto& entry : std::filesystem::directory_iterator(path("w")))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, expected);
    }
}

TEST_F(channel_test, awkward_patterns) {
    write_file("a", "x");
    write_file("b", "x");
    struct row {
        const char* label;
        // A std::string and not a char pointer, because the last row carries a NUL inside and a
        // pointer would lose what follows it.
        std::string pattern;
        uint32_t error;
    } rows[] = {
        {"empty", "", 53},
        {"only separators", "/\\/", 53},
        {"very long", path(std::string(5000, 'a')), 53},
        {"a missing directory", path("none/*"), 53},
        {"NUL inside: the name ends there", path("a") + std::string("\0*", 2), 0},
    };
    for (const row& r : rows) {
        pending_error = 0;
        // The patterns hold their full path already where they need one, so they go in as text()
        // and not through name().
        delete_files(text(r.pattern));
        EXPECT_EQ(pending_error, r.error) << r.label;
    }
    EXPECT_FALSE(exists("a"));
    // Shows that the star behind the NUL was not used: as a pattern it would have taken "b" too.
    EXPECT_TRUE(exists("b"));
}

// A deletion refused with EACCES or EROFS is told as 55, like that of an open file, and other
// failures as 53, like a pattern without a match.
TEST_F(channel_test, refused_deletions) {
    write_file("a.tmp", "x");
    write_file("b.tmp", "x");
    std::string pattern = path("*.tmp");
    std::replace(pattern.begin(), pattern.end(), '/', '\\'); // the prefix as typed
    struct row {
        const char* label;
        int error;
        uint32_t expected;
    } rows[] = {{"refused", EACCES, 55}, {"read-only", EROFS, 55}, {"otherwise", EIO, 53}};
    for (const row& r : rows) {
        pending_error = 0;
        fail_unlink(0, r.error);
        delete_files(text(pattern));
        EXPECT_EQ(pending_error, r.expected) << r.label;
        EXPECT_EQ(exists("a.tmp") + exists("b.tmp"), 2) << r.label;
    }
    // A failure after one deletion: the file deleted before stays deleted.
    pending_error = 0;
    // One deletion goes through and the next one fails. The check below adds up both files instead
    // of naming one, since it does not matter which of the two came first.
    fail_unlink(1, EACCES);
    delete_files(text(pattern));
    EXPECT_EQ(pending_error, 55u);
    EXPECT_EQ(exists("a.tmp") + exists("b.tmp"), 1);
}

// The refusal depends on the channel being open, not on the file: the same call succeeds once 12
// is closed.
TEST_F(channel_test, an_open_file_is_not_deleted) {
    write_file("f", "x");
    open_file(name("f"), mode_output, 3, 0, 12, 0, false);
    delete_files(name("f"));
    EXPECT_EQ(pending_error, 55u);
    EXPECT_TRUE(exists("f"));
    pending_error = 0;
    close_file(12, true);
    delete_files(name("f"));
    EXPECT_EQ(pending_error, 0u);
    EXPECT_FALSE(exists("f"));
}
} // namespace

namespace {
// The position counts every byte printed, whether or not it has gone out yet.
TEST_F(channel_test, the_position_of_a_channel) {
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    EXPECT_EQ(channel_position(12), 0);
    channel_print(12, text("abc"), false, false, true);
    // Three letters and the two bytes of the line end.
    EXPECT_EQ(channel_position(12), 5);
    EXPECT_EQ(read_file("out"), "") << "the bytes still wait in the buffer";
    write_file("in", "x\r\ny\r\n");
    open_file(name("in"), mode_input, 2, 0, 13, 0, false);
    rt_string* line = variable();
    channel_read_line(13, line);
    // The line read takes the line end with it, so the position is 3, the start of "y", and not 1.
    EXPECT_EQ(channel_position(13), 3);
    EXPECT_EQ(pending_error, 0u);
    // Asking for a number that is not open gives -1 and also sets error 52, so the check for no
    // error has to come before this call.
    EXPECT_EQ(channel_position(9), -1);
    EXPECT_EQ(pending_error, 52u);
}

// A seek moves an input channel and clears its end-of-file flag: the lines read from
// there are the file's lines from that byte on, across the cache's 64 KiB windows.
TEST_F(channel_test, seeking_an_input_channel) {
    std::string bytes;
    std::vector<int64_t> starts;
    // 200000 bytes are a little more than three windows of 65536, so the lines spread over four.
    // Every third line ends in a bare line feed, which makes line lengths uneven and checks that
    // both line ends are taken.
    for (int i = 0; bytes.size() < 200000; ++i) {
        starts.push_back(int64_t(bytes.size()));
        bytes += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
    }
    // The text behind the byte 26 must not turn up: the last line read has to be the last one in
    // starts, not "hidden".
    write_file("in", bytes + "\x1a" + "hidden\r\n");
    open_file(name("in"), mode_input, 2, 0, 13, 0, false);
    rt_string* line = variable();
    // To the end, then back to lines in other windows, forwards and backwards.
    while (channel_at_eof(13) == 0) channel_read_line(13, line);
    EXPECT_EQ(view_of(line), "line " + std::to_string(starts.size() - 1));
    for (size_t i : {size_t(0), size_t(5000), size_t(1), size_t(4999), starts.size() - 1}) {
        seek_channel(13, starts[i]);
        // The loop above ran until the flag was set, so on the first pass this shows that the seek
        // alone clears it, before any read.
        EXPECT_EQ(channel_at_eof(13), 0) << i;
        channel_read_line(13, line);
        EXPECT_EQ(view_of(line), "line " + std::to_string(i));
        // The last line has no successor. After it the channel stands at bytes.size(), in front of
        // the byte 26 and not behind it.
        int64_t next_line = i + 1 < starts.size() ? starts[i + 1] : int64_t(bytes.size());
        EXPECT_EQ(channel_position(13), next_line) << i;
    }
    // The byte 26 after the last line still ends the file; past the end a read is 62.
    EXPECT_EQ(channel_at_eof(13), -1);
    // The file goes on for only nine bytes after the last line, so this lies past its end. The
    // seek itself is allowed; only the read that follows is an error, and it leaves the variable
    // empty.
    seek_channel(13, int64_t(bytes.size()) + 100);
    EXPECT_EQ(channel_at_eof(13), -1);
    channel_read_line(13, line);
    EXPECT_EQ(pending_error, 62u);
    EXPECT_EQ(view_of(line), "");
}

// A reader that jumps on and reads a line at each place gets about what it reads there
// from the file, not a whole block a jump; what lies beyond is read as ever.
TEST_F(channel_test, a_reader_that_jumps_about_reads_little_at_each_place) {
    std::string bytes;
    for (int i = 0; bytes.size() < 3000000; ++i) bytes += "f " + std::to_string(i) + " 1 2\r\n";
    write_file("in", bytes);
    open_file(name("in"), mode_input, 2, 0, 13, 0, false);
    rt_string* line = variable();
    auto read_line_at = [&](int64_t at) {
        // Moves on to the next line start after the given byte, so callers can pass round numbers.
        // For 0 the first line end is at byte 7, so the line read is the one at byte 9, "f 1 1 2".
        int64_t start = int64_t(bytes.find("\r\n", size_t(at))) + 2;
        size_t end = bytes.find("\r\n", size_t(start));
        seek_channel(13, start);
        channel_read_line(13, line);
        EXPECT_EQ(view_of(line), bytes.substr(size_t(start), end - size_t(start))) << at;
    };
    read_line_at(0); // the first read of the file takes a whole block
    long asked = read_bytes_asked();
    for (int64_t at = 100000; at < 2800000; at += 100000) read_line_at(at);
    // The loop makes 27 jumps, from 100000 to 2700000, which allows about 1 KiB for each. With a
    // block of 64 KiB at every jump the count would be about 1.7 million bytes.
    EXPECT_LE(read_bytes_asked() - asked, 27 * 1024) << "whole blocks were read";
    // Reading on from a place reads on in whole blocks: lines across their ends.
    seek_channel(13, 0);
    // These 30000 lines are 378890 bytes long and so cross the 64 KiB borders five times. A line
    // cut or doubled at one of them would shift the number in the last line.
    for (int i = 0; i < 30000; ++i) channel_read_line(13, line);
    EXPECT_EQ(view_of(line), "f 29999 1 2");
    EXPECT_EQ(pending_error, 0u);
}

// A reader that jumps on by less than a block, a line at each place (a Shape's points
// read out of the points file, a few in each block), gets about what it reads, not the
// whole file in blocks; the lines are the file's own.
TEST_F(channel_test, a_reader_that_reads_a_few_lines_a_block_reads_little) {
    std::string bytes;
    for (int i = 0; bytes.size() < 3000000; ++i) bytes += std::to_string(i) + " 0.5 0.25\r\n";
    write_file("in", bytes);
    open_file(name("in"), mode_input, 2, 0, 13, 0, false);
    rt_string* line = variable();
    auto read_line_at = [&](int64_t at) {
        int64_t start = int64_t(bytes.find("\r\n", size_t(at))) + 2;
        size_t end = bytes.find("\r\n", size_t(start));
        seek_channel(13, start);
        channel_read_line(13, line);
        // An ASSERT leaves only the lambda, not the test, so the loop below goes on to the next
        // place after a wrong line.
        ASSERT_EQ(view_of(line), bytes.substr(size_t(start), end - size_t(start))) << at;
    };
    // Steps of 15000 bytes put about four reads into each 64 KiB, 187 in all. The limit of 700 KiB
    // leaves some 3800 bytes for each, while reading every block would come to the file's three
    // million.
    for (int64_t at = 0; at < 2800000; at += 15000) read_line_at(at);
    EXPECT_EQ(pending_error, 0u);
    EXPECT_LE(read_bytes_asked(), 700 * 1024) << "the file was read in whole blocks";
}

// A seek is for input channels: an open output channel is error 54, whereas a number that is not
// open is 52 whatever the position.
TEST_F(channel_test, seek_errors) {
    write_file("in", "abc\r\n");
    open_file(name("in"), mode_input, 2, 0, 13, 0, false);
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    struct row {
        const char* label;
        int32_t number;
        int64_t position;
        uint32_t error;
    } rows[] = {
        {"not open", 9, 0, 52},
        {"number 0", 0, 0, 52},
        {"an output channel", 12, 0, 54},
        {"a negative position", 13, -1, 5},
    };
    for (const row& r : rows) {
        pending_error = 0;
        seek_channel(r.number, r.position);
        EXPECT_EQ(pending_error, r.error) << r.label;
    }
    // While an error is pending, nothing moves.
    pending_error = 7;
    seek_channel(13, 2);
    EXPECT_EQ(pending_error, 7u);
    // Still 0, so neither the refused seek to -1 nor the one made with an error pending has moved
    // the channel.
    EXPECT_EQ(channel_position(13), 0);
}
} // namespace

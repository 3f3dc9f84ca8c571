// A file's bytes appended to another: the slot door that is all or nothing (the copy
// inside the system, or through a buffer where the system cannot copy, and the cut
// back after any failure), the channel door that stands for printed lines, and the
// bytes of print items made in memory, held against the same items printed.
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/host_files.h"
#include "runtime/files/host_files_posix.h"
#include "runtime/files/open_files.h"
#include "runtime/files/text_io.h"
#include "tests/files/file_fixture.h"

#include <cerrno>
#include <string>
#include <vector>

namespace {
// The copy inside the system: after `moves` bytes have gone, the next call fails with
// `error` (0: it works); EXDEV stands for two file systems it cannot copy between.
struct planned_copy {
    long moves = -1; // -1: never fails
    int error = 0;
    long calls = 0;
};
planned_copy copy_plan;

ssize_t copy_failing(int from, off_t* from_offset, int to, off_t* to_offset, size_t count,
                     unsigned int flags) {
    ++copy_plan.calls;
    if (copy_plan.moves >= 0) {
        if (copy_plan.moves == 0) {
            errno = copy_plan.error;
            return -1;
        }
        count = std::min<size_t>(count, static_cast<size_t>(copy_plan.moves));
    }
    ssize_t moved = system_file_calls.copy_range(from, from_offset, to, to_offset, count, flags);
    if (copy_plan.moves > 0 && moved > 0) copy_plan.moves -= moved;
    return moved;
}

class appended_file_test : public file_test {
  protected:
    void SetUp() override {
        file_test::SetUp();
        copy_plan = {};
        host_calls.copy_range = copy_failing;
    }
    void TearDown() override {
        host_calls.copy_range = system_file_calls.copy_range;
        if (source != no_os_handle) os_close(source);
        file_test::TearDown();
    }

    // A scratch file holding `bytes`, as the source of an append.
    void make_source(const std::string& bytes) {
        ASSERT_EQ(os_open_scratch(&source), host_ok);
        int64_t moved = 0;
        ASSERT_EQ(os_write(source, 0, bytes.data(), static_cast<int64_t>(bytes.size()), &moved),
                  host_ok);
    }

    os_handle source = no_os_handle;
};

TEST_F(appended_file_test, appended_after_the_pending_bytes_or_not_at_all) {
    const std::string tail(3'000'000, 'x'); // more than one piece of the copy
    struct row {
        const char* label;
        long moves;
        int error;
        int32_t code;
    } rows[] = {
        {"copied inside the system", -1, 0, host_ok},
        {"across file systems, through a buffer", 0, EXDEV, host_ok},
        {"the system has no such copy", 0, ENOSYS, host_ok},
        {"a full disk from the start", 0, ENOSPC, host_disk_full},
        {"a full disk after two pieces", 2'500'000, ENOSPC, host_disk_full},
        {"a size limit on the way", 1'000'001, EFBIG, host_io_fault},
        {"a fault of the device", 17, EIO, host_io_fault},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        make_source(tail + "\r\n");
        write_file("scene", "");
        int32_t slot = slot_open(name("scene"), access_read | access_write, 0, open_existing);
        ASSERT_GE(slot, 0);
        ASSERT_EQ(slot_write_buffered(slot, "head", 4), host_ok); // pending, not yet out
        // A read cache that must not keep what the file no longer holds.
        char seen[4];
        ASSERT_EQ(slot_read(slot, 0, seen, 4), host_ok);
        ASSERT_EQ(slot_seek(slot, 4), host_ok);
        copy_plan = {r.moves, r.error};
        int64_t count = static_cast<int64_t>(tail.size()) + 2;
        int32_t code = slot_append_file(slot, source, count);
        EXPECT_EQ(code, r.code);
        bool appended = code == host_ok;
        int64_t end = appended ? 4 + count : 4;
        EXPECT_EQ(slot_position(slot), end);
        EXPECT_EQ(slot_size(slot), end);
        EXPECT_EQ(slot_write(slot, at_position, "]", 1), host_ok);
        slot_close(slot);
        EXPECT_TRUE(read_file("scene") == (appended ? "head" + tail + "\r\n]" : "head]"));
        EXPECT_GE(copy_plan.calls, 1);
        os_close(source);
        source = no_os_handle;
    }
}

TEST_F(appended_file_test, refused_where_it_could_not_be_taken_back) {
    make_source("abc\r\n");
    write_file("scene", "0123456789");
    int32_t slot = slot_open(name("scene"), access_read | access_write, 0, open_existing);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(slot_seek(slot, 4), host_ok); // inside the file: a cut would lose its end
    EXPECT_EQ(slot_append_file(slot, source, 5), host_not_allowed);
    EXPECT_EQ(slot_position(slot), 4);
    slot_close(slot);
    EXPECT_EQ(read_file("scene"), "0123456789");
    EXPECT_EQ(copy_plan.calls, 0);
    // Read-only: nothing to append to.
    slot = slot_open(name("scene"), access_read, 0, open_existing);
    ASSERT_EQ(slot_seek(slot, 10), host_ok);
    EXPECT_EQ(slot_append_file(slot, source, 5), host_not_allowed);
    slot_close(slot);
    EXPECT_EQ(read_file("scene"), "0123456789");
}

// What printing items one after another writes, and where it leaves the column: the
// channel's print and put_print_items, from the same column.
TEST_F(appended_file_test, items_put_together_in_memory_are_the_printed_bytes) {
    struct row {
        const char* label;
        int64_t column;
        std::vector<print_piece> items;
    } rows[] = {
        {"an index line",
         1,
         {{" 12", true},
          {", "},
          {"-1", true},
          {", "},
          {" 0", true},
          {", -1,", false, false, true}}},
        {"zones from inside a line",
         5,
         {{"ab", false, true}, {"c", true, true}, {"", false, true}}},
        {"a zone's last column", 14, {{"", false, true}, {"x", false, true, true}}},
        {"a carriage return and a line feed inside",
         3,
         {{"a\rbc", true}, {"d\ne", false, true}, {"f", false, false, true}}},
        {"two line ends", 9, {{"a", false, false, true}, {"b", true, false, true}}},
        // Plain until the one look over the bytes put together finds the line byte.
        {"a line feed in the last text, zones before it",
         4,
         {{"ab", false, true}, {"cd", true, true}, {"e\n", false, false, true}}},
        {"a carriage return as a whole text", 2, {{"ab", true}, {"\r"}, {"cd", false, true}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        write_file("printed", std::string(static_cast<size_t>(r.column - 1), '.'));
        open_file(name("printed"), mode_append, 0, 0, 7, 0, false);
        ASSERT_EQ(pending_error, 0u);
        channel_of(7).column = r.column;
        channel_print_items(7, r.items.data(), static_cast<int32_t>(r.items.size()));
        int64_t printed_column = channel_of(7).column;
        close_file(7, true);
        std::string printed = read_file("printed").substr(static_cast<size_t>(r.column - 1));
        std::vector<uint8_t> bytes(r.items.size() * 64);
        int64_t column = r.column;
        int64_t count = put_print_items(r.items.data(), static_cast<int32_t>(r.items.size()),
                                        column, bytes.data());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()), static_cast<size_t>(count)),
                  printed);
        EXPECT_EQ(column, printed_column);
    }
}

// The channel door: only at column 1 of an output channel, and afterwards the channel
// prints on after the appended lines at column 1; a failure leaves it as it was.
TEST_F(appended_file_test, lines_appended_to_a_channel) {
    make_source(" 0 , -1,\r\n 1 , -1,\r\n");
    write_file("scene", "");
    open_file(name("scene"), mode_output, 0, 0, 5, 0, false);
    ASSERT_EQ(pending_error, 0u);
    channel_print(5, text("["), false, false, false);
    EXPECT_EQ(channel_append_lines(5, source, 20), host_not_allowed); // at column 2
    channel_print(5, text(""), false, false, true);
    EXPECT_EQ(channel_append_lines(5, source, 20), host_ok);
    EXPECT_EQ(channel_of(5).column, 1);
    EXPECT_EQ(channel_position(5), 23);
    copy_plan = {0, ENOSPC};
    EXPECT_EQ(channel_append_lines(5, source, 20), host_disk_full);
    EXPECT_EQ(channel_position(5), 23);
    channel_print(5, text("]"), false, true, false);
    EXPECT_EQ(channel_of(5).column, 15);
    close_file(5, true);
    EXPECT_EQ(pending_error, 0u);
    EXPECT_EQ(read_file("scene"), "[\r\n 0 , -1,\r\n 1 , -1,\r\n]             ");
    // An input channel takes nothing.
    open_file(name("scene"), mode_input, 0, 0, 5, 0, false);
    EXPECT_EQ(channel_append_lines(5, source, 20), host_not_allowed);
    close_file(5, true);
}
} // namespace

// Host file layer: errno translation, creation rules, transfers at the slot's own
// position, slot reuse, serial-port names and awkward names.
#include "runtime/files/open_files.h"
#include "tests/files/file_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
using host_file_test = file_test;

// Each row makes the next open of an existing file fail with one planned errno and compares the
// code that slot_open returns. The file is really there, so the result comes from the planned
// errno and not from the disk.
TEST_F(host_file_test, open_failures_translate_errno) {
    write_file("f", "x");
    struct row {
        const char* label;
        int error;
        int32_t code;
    } rows[] = {
        {"not found", ENOENT, host_not_found},
        {"not a directory", ENOTDIR, host_path_not_found},
        {"access", EACCES, host_access_denied},
        {"permission", EPERM, host_access_denied},
        {"read-only system", EROFS, host_access_denied},
        {"busy program", ETXTBSY, host_access_denied},
        {"a directory", EISDIR, host_access_denied},
        {"busy", EBUSY, host_access_denied},
        {"too many in process", EMFILE, host_io_fault},
        {"too many in system", ENFILE, host_io_fault},
        {"device fault", EIO, host_io_fault},
        {"no room for the file", ENOSPC, host_disk_full},
        {"no quota left for the file", EDQUOT, host_disk_full},
        {"no such device", ENXIO, host_device_unavailable},
        {"no device", ENODEV, host_device_unavailable},
        {"no medium", ENOMEDIUM, host_device_unavailable},
        {"disk full", ENOSPC, host_disk_full},
        {"over quota", EDQUOT, host_disk_full},
        {"name too long", ENAMETOOLONG, host_other_failure},
        {"anything else", EINVAL, host_other_failure},
    };
    // Counted before the loop and again after it, so a descriptor left behind by any of the failed
    // opens shows up as a difference.
    int descriptors = open_descriptor_count();
    for (const row& r : rows) {
        fail_open(0, r.error);
        EXPECT_EQ(slot_open(name("f"), access_read, 0, open_existing), r.code) << r.label;
    }
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

// These failures come from real paths, not planned errnos. Linux reports ENOENT both for a missing
// file and for a missing directory on the way to it, so errno alone cannot tell host_not_found
// from host_path_not_found; "nothing" and "no/such" hold the two apart.
TEST_F(host_file_test, missing_paths_and_directories) {
    ASSERT_EQ(mkdir(path("d").c_str(), 0777), 0);
    write_file("plain", "x");
    struct row {
        const char* label;
        const char* file;
        int32_t access, disposition, code;
    } rows[] = {
        {"missing file", "nothing", access_read, open_existing, host_not_found},
        {"missing directory", "no/such", access_read, open_existing, host_path_not_found},
        {"missing directory, creating", "no/such", access_write, create_or_truncate,
         host_path_not_found},
        {"a file used as a directory", "plain/x", access_read, open_existing, host_path_not_found},
        {"a directory, reading", "d", access_read, open_existing, host_access_denied},
        {"a directory, any access", "d", access_read | access_write, open_any_access,
         host_access_denied},
        {"a directory, writing", "d", access_write, create_or_truncate, host_access_denied},
    };
    // Linux lets a directory be opened for reading, so a refusal of "d" can come after a
    // descriptor already exists. The count checks that such a descriptor is closed again.
    int descriptors = open_descriptor_count();
    for (const row& r : rows)
        EXPECT_EQ(slot_open(name(r.file), r.access, 0, r.disposition), r.code) << r.label;
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

// The descriptor this process has open on `file`, or -1.
int descriptor_of(const std::string& file) {
    // Tries each descriptor number in turn through its link in /proc/self/fd. A number that is not
    // open makes readlink return -1 and is passed over; numbers from 1024 up are not searched.
    for (int fd = 0; fd < 1024; ++fd) {
        char link[4096];
        ssize_t length =
            readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
        // readlink writes no terminating NUL, so the string is built from the returned length. The
        // kernel's link holds an absolute path, and `file` must be spelled the same way to match.
        if (length > 0 && std::string(link, static_cast<size_t>(length)) == file) return fd;
    }
    return -1;
}

// Devices, FIFOs and sockets are refused at once, for reading and for writing: a FIFO
// with no writer must not hold the open, and /dev/zero must not be read for ever.
TEST_F(host_file_test, only_regular_files_open) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path("sock").c_str());
    // bind is what creates the socket's file in the directory. No listen call is needed, since the
    // rows only try to open that file by name.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct row {
        const char* label;
        std::string file;
        int32_t access, disposition;
    } rows[] = {
        {"/dev/zero, reading", "/dev/zero", access_read, open_existing},
        {"/dev/null, reading", "/dev/null", access_read, open_existing},
        {"/dev/null, writing", "/dev/null", access_write, create_or_truncate},
        {"a FIFO, reading", path("fifo"), access_read, open_existing},
        {"a FIFO, writing", path("fifo"), access_write, create_or_truncate},
        {"a FIFO, any access", path("fifo"), access_read | access_write, open_any_access},
        {"a socket, reading", path("sock"), access_read, open_existing},
        {"a socket, writing", path("sock"), access_write, create_or_truncate},
    };
    int descriptors = open_descriptor_count();
    // On Linux, opening a socket file fails with ENXIO, which open_failures_translate_errno
    // expects as host_device_unavailable for a regular file. Here the same errno has to end as
    // host_access_denied, so the kind of file must count as well as the errno.
    for (const row& r : rows)
        EXPECT_EQ(slot_open(text(r.file), r.access, 0, r.disposition), host_access_denied)
            << r.label;
    EXPECT_EQ(open_descriptor_count(), descriptors);
    // The listener is included in `descriptors`, so it may be closed only after the comparison;
    // closed earlier, it would make the count one lower.
    close(listener);

    // A regular file still opens, and blocking as usual.
    write_file("f", "x");
    int32_t slot = slot_open(name("f"), access_read, 0, open_existing);
    ASSERT_GE(slot, 0);
    int fd = descriptor_of(path("f"));
    ASSERT_GE(fd, 0);
    // Reads the status flags of the slot's real descriptor. An open that uses O_NONBLOCK to avoid
    // waiting on a FIFO has to clear it again before the slot is handed out.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    slot_close(slot);
}

// Each row sets up the file or its absence, opens it once through slot_open, and then checks the
// result, the system opens it took and what is left on disk.
TEST_F(host_file_test, creation_rules) {
    struct row {
        const char* label;
        const char* before; // nullptr: no file
        int32_t access, disposition;
        int32_t code;
        const char* after; // nullptr: no file
        // Number of system opens the row may take. A file with content is opened first without
        // truncation and then again with O_TRUNC, which makes 2; an empty or new file has nothing
        // to cut and needs 1.
        long opens;
    } rows[] = {
        {"truncating a full file", "0123456789", access_write, create_or_truncate, host_ok, "", 2},
        {"truncating an empty file", "", access_write, create_or_truncate, host_ok, "", 1},
        {"truncating creates", nullptr, access_write, create_or_truncate, host_ok, "", 1},
        {"open or create keeps", "abc", access_read | access_write, open_or_create, host_ok, "abc",
         1},
        {"open or create creates", nullptr, access_write, open_or_create, host_ok, "", 1},
        {"existing only", nullptr, access_read, open_existing, host_not_found, nullptr, 1},
        // Only a writer may empty a file: a reader asking for it is refused.
        {"truncating without write access", "abc", access_read, create_or_truncate,
         host_access_denied, "abc", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        if (r.before) write_file("f", r.before);
        // open_calls keeps counting across rows, so only the difference from this value belongs to
        // the current row.
        long opens_before = open_calls();
        int32_t slot = slot_open(name("f"), r.access, 0, r.disposition);
        // A slot number is zero or more and an error code is negative, so any valid slot is folded
        // into host_ok before the comparison.
        EXPECT_EQ(slot < 0 ? slot : host_ok, r.code);
        EXPECT_EQ(open_calls() - opens_before, r.opens);
        EXPECT_TRUE(last_open_flags() & O_CLOEXEC);
        // O_TRUNC may appear only on the second open. In the first row the last of 2 opens carries
        // it; in the rows with 1 open it must be absent, even where the disposition is
        // create_or_truncate.
        EXPECT_EQ((last_open_flags() & O_TRUNC) != 0, r.opens == 2);
        if (slot >= 0) {
            EXPECT_EQ(slot_position(slot), 0);
        }
        slot_close(slot);
        EXPECT_EQ(exists("f"), r.after != nullptr);
        if (r.after) {
            EXPECT_EQ(read_file("f"), r.after);
        }
        // The next row may have a null `before` and must then start without a file. Where the row
        // left none, remove fails and nothing depends on it.
        std::remove(path("f").c_str());
    }
}

TEST_F(host_file_test, a_refused_truncating_reopen_leaves_the_file) {
    write_file("f", "0123456789");
    int descriptors = open_descriptor_count();
    // Lets one open through and refuses the next. Truncating a file with content takes two opens,
    // so the refusal lands on the truncating one.
    fail_open(1, EACCES);
    EXPECT_EQ(slot_open(name("f"), access_write, 0, create_or_truncate), host_access_denied);
    // All ten bytes must survive, which holds only if the first open does not truncate.
    EXPECT_EQ(read_file("f"), "0123456789");
    // The first open succeeded, so its descriptor has to be closed when the second is refused.
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

TEST_F(host_file_test, any_access_falls_back_to_read_then_write) {
    write_file("f", "x");
    struct row {
        const char* label;
        // How many opens in a row are refused, which picks the step that succeeds. With 1, the
        // read and write try fails and reading alone works; with 2, only writing is left; with 3,
        // every try fails and the code is returned.
        int refusals;
        int32_t code;
        uint8_t can_read, can_write;
    } rows[] = {
        {"read and write", 0, host_ok, 1, 1},
        {"read alone", 1, host_ok, 1, 0},
        {"write alone", 2, host_ok, 0, 1},
        {"nothing", 3, host_access_denied, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        fail_open(0, EACCES, r.refusals);
        int32_t slot = slot_open(name("f"), access_read | access_write, 0, open_any_access);
        if (r.code != host_ok) {
            EXPECT_EQ(slot, r.code);
            // Here `slot` holds an error code, so there is no slot to inspect or close.
            continue;
        }
        ASSERT_GE(slot, 0);
        EXPECT_EQ(slot_snapshot_of(slot).can_read, r.can_read);
        EXPECT_EQ(slot_snapshot_of(slot).can_write, r.can_write);
        slot_close(slot);
    }
}

TEST_F(host_file_test, reads_at_the_end_come_up_short) {
    write_file("f", "ab");
    int32_t slot = slot_open(name("f"), access_read, 0, open_existing);
    ASSERT_GE(slot, 0);
    // Starts as a nonzero value so that the zero fill of a read that gets nothing can be seen.
    uint8_t byte = 0xFF;
    // Offset 2 is the end of the two-byte file, so no byte moves: the position becomes 2 + 0 and
    // the count is 0.
    EXPECT_EQ(slot_read(slot, 2, &byte, 1), host_end_of_file);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(slot_at_end(slot), 1);
    EXPECT_EQ(slot_position(slot), 2);
    EXPECT_EQ(slot_last_read_count(), 0);
    // A short read zero-fills the rest; a full read clears the flag.
    uint8_t four[4] = {9, 9, 9, 9};
    // Four bytes are asked for at offset 1 and only 'b' is there, so the count is 1 and the other
    // three bytes change from 9 to 0.
    EXPECT_EQ(slot_read(slot, 1, four, 4), host_end_of_file);
    EXPECT_EQ(std::vector<uint8_t>(four, four + 4), (std::vector<uint8_t>{'b', 0, 0, 0}));
    EXPECT_EQ(slot_last_read_count(), 1);
    EXPECT_EQ(slot_read(slot, 0, four, 2), host_ok);
    // The position is 2 again, the same as the file size, yet the flag is 0. It tells whether the
    // last read came up short, not where the slot stands.
    EXPECT_EQ(slot_at_end(slot), 0);
    EXPECT_EQ(slot_position(slot), 2);
    EXPECT_EQ(slot_last_read_count(), 2);
}

TEST_F(host_file_test, argument_and_direction_checks) {
    write_file("f", "ab");
    int32_t reader = slot_open(name("f"), access_read, 0, open_existing);
    int32_t writer = slot_open(name("f"), access_write, 0, open_existing);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    // Opened and closed at once to get a slot number that was valid but is now closed. No later
    // open in this test can take it over.
    int32_t closed = slot_open(name("f"), access_read, 0, open_existing);
    slot_close(closed);
    uint8_t byte = 0;
    struct row {
        const char* label;
        // `code` is filled by calls made while the table is being built, in the order written. The
        // loop below only compares, so a new row must not disturb the slots that later rows use.
        int32_t code, expected;
    } rows[] = {
        {"read from a writer", slot_read(writer, at_position, &byte, 1), host_not_allowed},
        {"write to a reader", slot_write(reader, at_position, "x", 1), host_not_allowed},
        {"negative count", slot_read(reader, at_position, &byte, -1), host_negative},
        {"negative offset", slot_write(writer, -2, "x", 1), host_negative},
        {"seek before the start", slot_seek(reader, -1), host_negative},
        {"read closed", slot_read(closed, at_position, &byte, 1), host_not_open},
        {"write closed", slot_write(closed, at_position, "x", 1), host_not_open},
        {"size closed", static_cast<int32_t>(slot_size(closed)), host_not_open},
        {"seek closed", slot_seek(closed, 0), host_not_open},
        {"close closed", slot_close(closed), host_not_open},
        {"past size closed", slot_past_size(closed), host_not_open},
        {"at end closed", slot_at_end(closed), host_not_open},
        {"slot out of range", slot_read(1 << 30, at_position, &byte, 1), host_not_open},
    };
    for (const row& r : rows) EXPECT_EQ(r.code, r.expected) << r.label;
    // The refused writes must not have reached the file.
    EXPECT_EQ(read_file("f"), "ab");
}

TEST_F(host_file_test, transfers_happen_at_the_slot_position) {
    write_file("f", "ab");
    int32_t slot = slot_open(name("f"), access_read | access_write, 0, open_existing);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(slot_past_size(slot), 0);
    EXPECT_EQ(slot_seek(slot, 5), host_ok); // beyond the end is allowed
    // The position 5 lies past the size 2. The seek itself leaves the file as it was; the write
    // that follows makes it grow.
    EXPECT_EQ(slot_past_size(slot), 1);
    EXPECT_EQ(slot_write(slot, at_position, "xy", 2), host_ok);
    // The write starts at 5 and moves 2 bytes, giving 7.
    EXPECT_EQ(slot_position(slot), 7);
    EXPECT_EQ(slot_write(slot, 0, "A", 1), host_ok);
    // An explicit offset moves the position too: 0 plus 1 byte written gives 1, not the earlier 7.
    EXPECT_EQ(slot_position(slot), 1);
    // The length 7 is passed because the text holds NULs, at which a plain string literal would
    // end. Bytes 2 to 4 were never written and read back as zero.
    EXPECT_EQ(read_file("f"), std::string("Ab\0\0\0xy", 7));
    // The size counts every write of this process, through any slot on the file.
    EXPECT_EQ(slot_size(slot), 7);
    int32_t other = slot_open(name("f"), access_write, 0, open_existing);
    ASSERT_GE(other, 0);
    EXPECT_EQ(slot_write(other, 8, "z", 1), host_ok);
    // One byte written at offset 8 through the other slot ends the file at 9. This slot's own
    // position is still 1, so it is not past the size.
    EXPECT_EQ(slot_size(slot), 9);
    EXPECT_EQ(slot_past_size(slot), 0);
}

TEST_F(host_file_test, transfer_failures_translate_errno) {
    write_file("f", "abcdef");
    int32_t slot = slot_open(name("f"), access_read | access_write, 0, open_existing);
    ASSERT_GE(slot, 0);
    struct row {
        const char* label;
        bool write;
        int error;
        int32_t code;
    } rows[] = {
        {"read refused", false, EACCES, host_access_denied},
        {"read not permitted", false, EPERM, host_access_denied},
        {"read locked", false, EAGAIN, host_access_denied},
        {"read fault", false, EIO, host_io_fault},
        {"write refused", true, EACCES, host_access_denied},
        {"write locked", true, EAGAIN, host_access_denied},
        {"disk full", true, ENOSPC, host_disk_full},
        {"over quota", true, EDQUOT, host_disk_full},
        {"too large", true, EFBIG, host_io_fault},
    };
    // Sevens show whether a failed read touches the buffer. Unlike a read at the end of the file,
    // a fault must not zero-fill it.
    uint8_t buffer[3] = {7, 7, 7};
    for (const row& r : rows) {
        // A read fault stays, as on a medium that cannot give the byte: the layer may
        // ask for more than the caller did and then for exactly that.
        fail_reads_from(r.write ? -1 : 1, r.error);
        if (r.write) fail_write(0, r.error, 1);
        int32_t code = r.write ? slot_write(slot, 1, "xyz", 3) : slot_read(slot, 1, buffer, 3);
        EXPECT_EQ(code, r.code) << r.label;
        // No byte moves, so the position is just the offset that was asked for.
        EXPECT_EQ(slot_position(slot), 1) << r.label;
    }
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), (std::vector<uint8_t>{7, 7, 7}));
    EXPECT_EQ(read_file("f"), "abcdef");
}

TEST_F(host_file_test, a_short_write_keeps_what_moved) {
    int32_t slot = slot_open(name("f"), access_write, 0, create_or_truncate);
    ASSERT_GE(slot, 0);
    // Only three of the six bytes get through. The caller is told of a short write, but the
    // position and the file both keep the three that moved.
    limit_writes(3);
    EXPECT_EQ(slot_write(slot, at_position, "abcdef", 6), host_short_write);
    EXPECT_EQ(slot_position(slot), 3);
    EXPECT_EQ(read_file("f"), "abc");
}

TEST_F(host_file_test, interrupted_calls_are_made_again) {
    write_file("f", "ab");
    // The interruption must stay inside the layer: slot_open has to try again and return a slot,
    // not an error code.
    fail_open(0, EINTR);
    int32_t slot = slot_open(name("f"), access_read | access_write, 0, open_existing);
    ASSERT_GE(slot, 0);
    uint8_t byte = 0;
    // Planned only after the open has succeeded, so that it meets the read in slot_read and not an
    // earlier step.
    fail_read(0, EINTR);
    EXPECT_EQ(slot_read(slot, 1, &byte, 1), host_ok);
    EXPECT_EQ(byte, 'b');
    fail_write(0, EINTR);
    EXPECT_EQ(slot_write(slot, 0, "A", 1), host_ok);
    EXPECT_EQ(read_file("f"), "Ab");
}

TEST_F(host_file_test, closed_slots_are_reused_with_a_new_serial) {
    write_file("f", "x");
    int32_t first = slot_open(name("f"), access_read, 0, open_existing);
    int32_t second = slot_open(name("f"), access_read, 0, open_existing);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // The larger serial is the last one given out, whichever of the two slots holds it.
    int64_t highest = std::max(slot_snapshot_of(first).serial, slot_snapshot_of(second).serial);
    EXPECT_EQ(slot_close(first), host_ok);
    EXPECT_FALSE(slot_is_open(first));
    // A failed open takes the free slot and gives it back.
    EXPECT_EQ(slot_open(name("missing"), access_read, 0, open_existing), host_not_found);
    int32_t third = slot_open(name("f"), access_read, 0, open_existing);
    EXPECT_EQ(third, first);
    // The failed open uses up a serial although it gives the slot back. If the two slots had
    // serials 1 and 2, the failed open would take 3 and the third slot 4, which is 2 + 2. The slot
    // number is the same as before, so only the serial tells the two uses apart.
    EXPECT_EQ(slot_snapshot_of(third).serial, highest + 2);
    EXPECT_TRUE(slot_is_open(third));
}

// The colon and the digits decide. A port name is COM in either case, a number from 1 to 255
// without a leading zero, and a colon. A missing number or one above 255 is malformed, while a
// leading zero or a letter after the digits makes it an ordinary file name.
TEST_F(host_file_test, serial_port_names) {
    struct row {
        const char* name;
        int32_t code;
    } rows[] = {
        // Ordinary names: missing files in the current directory.
        {"COM1.OBJ", host_not_found},
        {"COMPASS.WRL", host_not_found},
        {"COM0:", host_not_found},
        {"com01:", host_not_found},
        {"COM1x:", host_not_found},
        // Well-formed port names: there are no ports here.
        {"com3:", host_device_unavailable},
        {"COM255:9600,N,8,1.5", host_device_unavailable},
        // Malformed port names.
        {"COM:", host_bad_device_name},
        {"COM256:", host_bad_device_name},
        {"COM1000:", host_bad_device_name},
        {"COM1:96 00", host_bad_device_name},
    };
    for (const row& r : rows)
        EXPECT_EQ(slot_open(text(r.name), access_read, 0, open_existing), r.code) << r.name;
}

TEST_F(host_file_test, awkward_names) {
    write_file("ab", "x");
    write_file("caf\xC3\xA9", "x"); // "café" as the system spells it
    std::string backslashed = path("ab");
    // Turns every separator round, including the leading one, so the whole absolute path has to be
    // converted back before the open.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    struct row {
        const char* label;
        // A std::string and not a C string, because the "NUL inside" row must carry bytes beyond
        // the NUL. The name is cut there, so that row opens "ab".
        std::string name;
        bool opens;
        int32_t code;
    } rows[] = {
        {"empty", "", false, host_not_found},
        {"NUL inside", path("ab") + std::string("\0cd", 3), true, host_ok},
        {"backslashes", backslashed, true, host_ok},
        {"code page 437 e-acute", path("caf\x82"), true, host_ok},
        {"very long", path(std::string(5000, 'a')), false, host_other_failure},
        {"only slashes", "///", false, host_access_denied},
        {"only backslashes", "\\\\", false, host_access_denied},
        {"control bytes", path("\x01\x1a"), false, host_not_found},
    };
    for (const row& r : rows) {
        int32_t slot = slot_open(text(r.name), access_read, 0, open_existing);
        EXPECT_EQ(slot >= 0, r.opens) << r.label;
        // A successful open may return any slot number, so the exact value is compared only for
        // failures.
        if (!r.opens) {
            EXPECT_EQ(slot, r.code) << r.label;
        }
        slot_close(slot);
    }
}

// The same host code can give different numbers after an open and after a transfer. The row with
// -99, which is no known code, shows the fallbacks: 53 for an open and 75 for a transfer.
TEST_F(host_file_test, translation_to_runtime_errors) {
    struct row {
        int32_t code, after_open, after_transfer;
    } rows[] = {
        {host_short_write, 53, 75},   {host_not_open, 53, 258},
        {host_not_allowed, 53, 54},   {host_negative, 53, 5},
        {host_not_found, 53, 75},     {host_path_not_found, 76, 75},
        {host_access_denied, 70, 70}, {host_device_unavailable, 68, 75},
        {host_io_fault, 53, 75},      {host_bad_device_name, 64, 75},
        {host_disk_full, 61, 61},     {host_other_failure, 53, 75},
        {host_end_of_file, 53, 75},   {-99, 53, 75},
    };
    for (const row& r : rows) {
        EXPECT_EQ(open_error_number(r.code), r.after_open) << r.code;
        EXPECT_EQ(transfer_error_number(r.code), r.after_transfer) << r.code;
    }
}
} // namespace

namespace {
using same_file_test = file_test;

TEST_F(same_file_test, names_of_one_file_whether_or_not_it_exists) {
    write_file("model.obj", "v 0 0 0\n");
    mkdir(path("sub").c_str(), 0755);
    // Gives one file two unrelated names, so comparing the paths as text cannot find the match.
    link(path("model.obj").c_str(), path("linked.obj").c_str());
    symlink(path("sub").c_str(), path("via").c_str());
    mkdir(path("sub/inner").c_str(), 0755);
    // The link sits in the top directory but points into sub, so "deep/.." is sub when the system
    // follows it and the top directory when the text is merely shortened. The two dot-dot rows
    // after a link tell these apart.
    symlink(path("sub/inner").c_str(), path("deep").c_str());
    // Relative names are taken from the current directory, as the program's are.
    char* before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(directory.c_str()), 0);
    struct row {
        const char* label;
        std::string first;
        std::string second;
        bool same;
    } rows[] = {
        {"same name", "model.obj", "model.obj", true},
        {"dot and dot-dot", "./sub/../model.obj", "model.obj", true},
        {"backslash separator", "sub\\..\\model.obj", "model.obj", true},
        {"hard link", "linked.obj", "model.obj", true},
        {"another file", "model.wrl", "model.obj", false},
        {"both missing, one path", "out.wrl", "sub/../out.wrl", true},
        {"missing through a linked directory", "via/out.wrl", "sub/out.wrl", true},
        {"both missing, two paths", "out.wrl", "sub/out.wrl", false},
        // As an open goes: ".." leaves the link's target, not the link.
        {"missing, dot-dot after a link", "deep/../out.wrl", "sub/out.wrl", true},
        {"missing, dot-dot after a link, not beside it", "deep/../out.wrl", "out.wrl", false},
        {"name cut at NUL", std::string("model.obj\0x", 11), "model.obj", true},
    };
    for (const row& r : rows)
        EXPECT_EQ(same_file_named(text(r.first), text(r.second)), r.same) << r.label;
    // The current directory belongs to the whole process, so it is put back for whatever runs
    // next.
    ASSERT_EQ(chdir(before), 0);
    std::free(before);
}
} // namespace

// The shutdown's close: the update thread closes what the program thread opened,
// after it stopped, whatever error it left pending.
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "tests/files/file_fixture.h"

#include <thread>

namespace {
using file_thread_test = file_test;

// Opens an output and an input channel on one thread, prints a line and leaves error 62 pending,
// then closes everything from a second thread. The joins put the two threads strictly one after
// the other. The error must outlive the close, both descriptors must be gone, and the printed line
// must have reached the file.
TEST_F(file_thread_test, the_shutdown_closes_the_program_threads_channels) {
    write_file("in", "abc\r\n");
    int descriptors = open_descriptor_count();
    rt_string* out = name("out");
    rt_string* in = name("in");
    rt_string* line = text("line");
    std::thread program([&] {
        open_file(out, mode_output, 3, 0, 12, 0, false);
        open_file(in, mode_input, 2, 0, 13, 0, false);
        channel_print(12, line, false, false, true);
        rt_error(62);
    });
    program.join();
    std::thread update([] { close_all_channels(); });
    update.join();
    EXPECT_EQ(pending_error, 62u);
    EXPECT_EQ(open_descriptor_count(), descriptors);
    pending_error = 0;
    EXPECT_EQ(channel_lookup(12), channel_free);
    EXPECT_EQ(channel_lookup(13), channel_free);
    EXPECT_EQ(read_file("out"), "line\r\n");
}
} // namespace

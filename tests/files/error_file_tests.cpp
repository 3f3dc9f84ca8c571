// The file an error names: the file layer tells the runtime which file its running
// operation works on, and a batch run's last line names it. Row by row: opens,
// reads and prints on a number, write-outs at a statement's end, deletions, and an
// error outside any file operation, which names none.
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "tests/files/file_fixture.h"

#include <cerrno>

namespace {
class error_file_test : public file_test {
  protected:
    void SetUp() override {
        file_test::SetUp();
        set_error_file_source(file_in_hand_name);
    }
    void TearDown() override {
        close_all_channels();
        set_error_file_source(nullptr);
        file_test::TearDown();
    }
    // The error of the statement just run and the file it names; the next starts clean.
    std::pair<uint32_t, std::string> statement_end() {
        secure_statement_writes();
        std::pair<uint32_t, std::string> result{pending_error, pending_error_file()};
        pending_error = 0;
        return result;
    }
};

TEST_F(error_file_test, names_the_file_of_the_failing_operation) {
    write_file("in", "a line\r\n");
    using result = std::pair<uint32_t, std::string>;

    open_file(name("nothing"), mode_input, access_read_only, 0, 13, 0, false);
    EXPECT_EQ(statement_end(), result(53, path("nothing"))) << "a missing file";

    channel_read_line(13, variable());
    EXPECT_EQ(statement_end(), result(52, path("nothing")))
        << "a read on the number whose open failed names what it was opened with";

    open_file(name("in"), mode_input, access_read_only, 0, 14, 0, false);
    EXPECT_EQ(statement_end(), result(0, ""));
    channel_read_line(14, variable());
    channel_read_line(14, variable());
    EXPECT_EQ(statement_end(), result(62, path("in"))) << "reading past the end";

    open_file(name("out"), mode_output, access_write_only, 0, 12, 0, false);
    EXPECT_EQ(statement_end(), result(0, ""));
    limit_writes(0);
    channel_print(12, text("text"), false, false, true);
    channel_at_eof(14); // the statement goes on to another file before it ends
    result full = statement_end();
    EXPECT_NE(full.first, 0u) << "the write-out at the statement's end fails";
    EXPECT_EQ(full.second, path("out")) << "a write that fails at the statement's end";
    limit_writes(-1);

    fail_unlink(0, EACCES);
    write_file("held", "x");
    delete_files(name("held"));
    EXPECT_EQ(statement_end(), result(55, path("held"))) << "a deletion refused";

    // After the statement ends, nothing is in hand: an error of another kind names no
    // file, and one raised about a file names that file.
    channel_read_line(14, variable());
    statement_end();
    rt_error(6);
    EXPECT_EQ(statement_end(), result(6, "")) << "an error outside any file operation";
    rt_error_on_file(64, "scene.wrl");
    EXPECT_EQ(statement_end(), result(64, "scene.wrl")) << "an error about a named file";

    // The first error of a statement wins, with its file.
    open_file(name("nothing"), mode_input, access_read_only, 0, 15, 0, false);
    rt_error_on_file(64, "scene.wrl");
    EXPECT_EQ(statement_end(), result(53, path("nothing"))) << "the first error wins";
}
} // namespace

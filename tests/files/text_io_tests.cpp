// Sequential text I/O: the end-of-file truth table of line reads, field ends,
// print columns and zones, the errors of each statement, and text fields.
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/text_io.h"
#include "tests/files/file_fixture.h"

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {
struct item {
    std::string text;
    bool trailing_blank, next_zone, line_end;
};

class text_io_test : public file_test {
  protected:
    // Opens `bytes` as an input channel on number 13.
    void open_input(std::string_view bytes) {
        write_file("in", bytes);
        open_file(name("in"), mode_input, 2, 0, 13, 0, false);
        ASSERT_EQ(pending_error, 0u);
    }
    int64_t column(int32_t file_number) { return channel_of(file_number).column; }

    // The items printed after `waiting` on a new output channel, together as one
    // statement or one by one, the statement's write-out stopping after `limit` bytes:
    // the error, the column and the bytes that reached the file.
    std::string print_stopping(const std::vector<item>& items, const std::string& waiting,
                               bool together, long limit) {
        open_file(name("out"), mode_output, 3, 0, 12, 0, false);
        // Bytes wait in the buffer first, so the items join them and go out later.
        channel_print(12, text(waiting), false, false, false);
        if (together) {
            std::vector<print_piece> pieces_given;
            for (const item& i : items)
                pieces_given.push_back({i.text, i.trailing_blank, i.next_zone, i.line_end});
            channel_print_items(12, pieces_given.data(), int32_t(pieces_given.size()));
        } else {
            for (const item& i : items)
                channel_print(12, text(i.text), i.trailing_blank, i.next_zone, i.line_end);
        }
        limit_writes(limit);
        secure_statement_writes(); // the statement ends: its bytes go out, and stop
        std::string outcome =
            "error " + std::to_string(pending_error) + " column " + std::to_string(column(12));
        pending_error = 0;
        limit_writes(1L << 30);
        close_file(12, true);
        pending_error = 0;
        return outcome + " bytes " + read_file("out");
    }

    // The items' write-out stopped after every count of their bytes: each stop fails
    // with error 75, and printed together they leave what one by one leaves.
    void stops_as_one_by_one(const std::vector<item>& items, const std::string& waiting) {
        std::string whole = print_stopping(items, waiting, false, 1L << 30);
        long total = long(whole.size() - whole.find(" bytes ") - 7);
        for (long limit = 0; limit < total; ++limit) {
            std::string one_by_one = print_stopping(items, waiting, false, limit);
            ASSERT_NE(one_by_one.find("error 75"), std::string::npos) << one_by_one;
            ASSERT_EQ(print_stopping(items, waiting, true, limit), one_by_one) << "limit " << limit;
        }
    }
};

struct line {
    std::string text;
    int32_t at_eof; // channel_at_eof right after reading the line
};

TEST_F(text_io_test, end_of_file_truth_table) {
    struct row {
        const char* label;
        std::string bytes;
        std::vector<line> lines;
    } rows[] = {
        {"CR LF", "A\r\nB\r\n", {{"A", 0}, {"B", -1}}},
        {"no final line end", "A\r\nB", {{"A", 0}, {"B", -1}}},
        {"an empty last line", "A\r\nB\r\n\r\n", {{"A", 0}, {"B", 0}, {"", -1}}},
        {"LF alone", "A\nB\n", {{"A", 0}, {"B", -1}}},
        {"CR alone", "A\rB\r", {{"A", 0}, {"B", -1}}},
        {"LF CR", "A\n\rB", {{"A", 0}, {"B", -1}}},
        {"CR CR LF", "A\r\r\nB", {{"A", 0}, {"", 0}, {"B", -1}}},
        {"LF LF", "A\n\nB", {{"A", 0}, {"", 0}, {"B", -1}}},
        {"26 after the last line end", "A\r\n\x1a", {{"A", -1}}},
        {"26 after the last line end, more behind it",
         "A\r\n\x1a"
         "B\r\n",
         {{"A", -1}}},
        {"26 inside a line",
         "A\x1a"
         "B\r\nC",
         {{"A", -1}}},
        {"NUL kept", std::string("A\0B\r\n", 5), {{std::string("A\0B", 3), -1}}},
        {"empty file", "", {}},
        {"26 first",
         "\x1a"
         "A\r\n",
         {}},
    };
    rt_string* destination = variable();
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        open_input(r.bytes);
        EXPECT_EQ(channel_at_eof(13), r.lines.empty() ? -1 : 0);
        for (const line& expected : r.lines) {
            channel_read_line(13, destination);
            EXPECT_EQ(view_of(destination), expected.text);
            EXPECT_EQ(channel_at_eof(13), expected.at_eof);
        }
        EXPECT_EQ(pending_error, 0u);
        string_assign(destination, text("old"));
        channel_read_line(13, destination);
        EXPECT_EQ(pending_error, 62u);
        EXPECT_EQ(view_of(destination), "");
        pending_error = 0;
        close_file(13, true);
    }
}

// The lines of a file by the rules: CR, LF, CR LF and LF CR end a line, the byte 26
// ends the file, and bytes after the last line end make a last line.
std::vector<std::string> lines_by_the_rules(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < bytes.size() && bytes[i] != 26; ++i) {
        char c = bytes[i];
        if (c != '\r' && c != '\n') {
            current += c;
            continue;
        }
        lines.push_back(current);
        current.clear();
        bool pair = i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n') &&
                    bytes[i + 1] != c;
        if (pair) ++i;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// Line ends of every form, and the byte 26, where the cached window of the file ends.
TEST_F(text_io_test, lines_across_the_end_of_the_cached_window) {
    const std::string tails[] = {"A\r\nB\r\n",
                                 "A\nB\n",
                                 "A\rB\r",
                                 "A\n\rB",
                                 "A\r\r\nB",
                                 "A\n\nB",
                                 "A\r\n\x1a",
                                 "A\x1a"
                                 "B\r\nC",
                                 "\r\n\r\nA",
                                 "A\n\r\n\rB"};
    rt_string* destination = variable();
    for (const std::string& tail : tails) {
        for (size_t before_end = 0; before_end < 6; ++before_end) {
            std::string bytes = std::string(65536 - before_end - 2, 'f') + "\r\n" + tail;
            open_input(bytes);
            std::vector<std::string> read;
            while (channel_at_eof(13) == 0) {
                channel_read_line(13, destination);
                read.emplace_back(view_of(destination));
            }
            EXPECT_EQ(read, lines_by_the_rules(bytes)) << before_end << " " << tail.size();
            EXPECT_EQ(pending_error, 0u);
            close_file(13, true);
        }
    }
}

// Every byte value at each place of the eight-byte words the line reader looks at,
// with a line end or the byte 26 behind it at each distance: control bytes that end
// nothing (a tab, NUL, 25, 27) are kept, and the first line end is where it is.
TEST_F(text_io_test, every_byte_at_every_place_of_a_word) {
    rt_string* destination = variable();
    const std::string ends[] = {"\r\n", "\n", "\r", "\x1a"};
    for (int value = 0; value < 256; ++value) {
        for (size_t place = 0; place < 16; place += 3) {
            for (const std::string& end : ends) {
                std::string bytes =
                    std::string(place, 'a') + char(value) + "bcdefghijkl" + end + "rest\r\n";
                open_input(bytes);
                std::vector<std::string> read;
                while (channel_at_eof(13) == 0) {
                    channel_read_line(13, destination);
                    read.emplace_back(view_of(destination));
                }
                ASSERT_EQ(read, lines_by_the_rules(bytes)) << value << " at " << place;
                ASSERT_EQ(pending_error, 0u);
                close_file(13, true);
            }
        }
    }
}

TEST_F(text_io_test, lines_go_whole_into_the_destination) {
    std::string long_line(100, 'q');
    open_input(long_line + "\r\nabc\r\n" + long_line);
    static uint8_t buffer[80];
    rt_string* fixed = string_over_memory(buffer, 80, true);
    channel_read_line(13, fixed);
    EXPECT_EQ(view_of(fixed), long_line.substr(0, 80));
    channel_read_line(13, fixed);
    EXPECT_EQ(view_of(fixed), "abc" + std::string(77, ' '));
    rt_string* whole = variable();
    channel_read_line(13, whole);
    EXPECT_EQ(view_of(whole), long_line);
}

TEST_F(text_io_test, lines_come_from_memory) {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "v " + std::to_string(i) + " 0 0\r\n";
    open_input(lines);
    long before = read_calls();
    rt_string* line = variable();
    int read = 0;
    for (; channel_at_eof(13) == 0; ++read) channel_read_line(13, line);
    EXPECT_EQ(read, 1000);
    EXPECT_EQ(view_of(line), "v 999 0 0");
    // The file is smaller than the cache: the look at its first byte read it whole.
    EXPECT_EQ(read_calls() - before, 0);
}

// Where a channel stands: its position, its end-of-file flag, and the end-of-file test.
std::string standing(int32_t file_number) {
    int32_t slot = channel_slot(file_number);
    return "at " + std::to_string(slot_position(slot)) + " flag " +
           std::to_string(slot_at_end(slot)) + " end " +
           std::to_string(channel_at_eof(file_number));
}

// The rules of one host read per byte, over the bytes of a file held in the test: what
// a line read gives, and where it leaves the position and the end-of-file flag.
struct byte_rules {
    const std::string& bytes;
    int64_t position = 0;
    bool at_end = false;

    // A byte, or -1 at the end of the file or at a byte 26, which is never taken.
    int next() {
        if (position >= int64_t(bytes.size()) || bytes[size_t(position)] == '\x1a') {
            at_end = true;
            return -1;
        }
        at_end = false;
        return uint8_t(bytes[size_t(position++)]);
    }
    void end_line(int first) {
        int c = next();
        if (c < 0) return;
        if ((c == 13 || c == 10) && c != first && (c = next()) < 0) return;
        --position;
    }
    // The line, or nullopt for a read past the end.
    std::optional<std::string> read_line() {
        std::string line;
        int c = next();
        if (c < 0) return std::nullopt;
        while (c >= 0 && c != 13 && c != 10) {
            line += char(c);
            c = next();
        }
        if (c >= 0) end_line(c);
        return line;
    }
    bool at_eof() const { return at_end || position >= int64_t(bytes.size()); }
    std::string standing() const {
        return "at " + std::to_string(position) + " flag " + std::to_string(at_end ? 1 : 0) +
               " end " + std::to_string(at_eof() ? -1 : 0);
    }
};

// Line reads give what the rules of one host read per byte give, over random files
// with every line end, the byte 26, and lines across the ends of the cached windows.
TEST_F(text_io_test, line_reads_follow_the_byte_rules) {
    std::mt19937 random(19);
    const std::string pieces[] = {"a",
                                  "bc",
                                  "\r",
                                  "\n",
                                  "\r\n",
                                  "\n\r",
                                  " ",
                                  "\x1a",
                                  std::string(4000, 'w'),
                                  std::string(30000, 'z')};
    rt_string* destination = variable();
    for (int round = 0; round < 60; ++round) {
        std::string bytes;
        for (int n = int(random() % 60); n > 0; --n) {
            size_t piece = random() % std::size(pieces);
            if (piece == 7 && random() % 4) continue; // the byte 26 now and then
            bytes += pieces[piece];
        }
        write_file("in", bytes);
        open_file(name("in"), mode_input, 2, 0, 13, 0, false);
        byte_rules rules{bytes};
        if (!bytes.empty() && bytes[0] == '\x1a') rules.at_end = true; // the open looked
        for (int lines = 0; !rules.at_eof(); ++lines) {
            ASSERT_LT(lines, 1000);
            std::optional<std::string> expected = rules.read_line();
            channel_read_line(13, destination);
            ASSERT_EQ(view_of(destination), expected.value_or("")) << round;
            ASSERT_EQ(pending_error, expected ? 0u : 62u) << round;
            ASSERT_EQ(standing(13), rules.standing()) << round;
        }
        ASSERT_EQ(channel_at_eof(13), -1) << round;
        close_file(13, true);
    }
}

// Bytes printed to a file wait to go out: a line read of the file writes them out
// first, and reads them.
TEST_F(text_io_test, a_line_read_writes_out_what_was_printed_to_its_file) {
    open_input("ab\r\ncd\r\n");
    open_file(name("in"), mode_append, 3, 0, 12, 0, false);
    rt_string* destination = variable();
    channel_read_line(13, destination);
    EXPECT_EQ(view_of(destination), "ab");
    channel_print(12, text("ef"), false, false, true);
    for (const char* expected : {"cd", "ef"}) {
        channel_read_line(13, destination);
        EXPECT_EQ(view_of(destination), expected);
    }
    EXPECT_EQ(channel_at_eof(13), -1);
    EXPECT_EQ(pending_error, 0u);
}

// Reads one unsigned number the way the numeric field reader does: leading blanks,
// digits, then the field is finished from the byte that stopped it.
int64_t read_digits(int32_t file_number) {
    int32_t slot = begin_value_read(file_number);
    int32_t c = channel_read_byte(slot);
    while (c == ' ') c = channel_read_byte(slot);
    int64_t value = 0;
    for (; c >= '0' && c <= '9'; c = channel_read_byte(slot)) value = value * 10 + (c - '0');
    finish_field(slot, c);
    return value;
}

TEST_F(text_io_test, fields_end_at_their_separators) {
    struct row {
        const char* label;
        std::string bytes;
        std::vector<int64_t> values;
    } rows[] = {
        {"comma", "1,2", {1, 2}},
        {"blank, comma, blank", "1 , 2", {1, 2}},
        {"one blank", "1 2", {1, 2}},
        {"blank runs", "1   2", {1, 2}},
        {"blank runs before a comma", "1  ,2", {1, 2}},
        {"an empty field", "1, ,2", {1, 0, 2}},
        {"the rest of a field is skipped", "12abc 5", {12, 5}},
        {"a tab is no separator", "1\t2\r\n3", {1, 3}},
        {"line ends", "1\r\n2\n3", {1, 2, 3}},
        {"a blank before the line end", "1 \r\n2", {1, 2}},
        {"values across lines", "1 2\r\n3 4\r\n", {1, 2, 3, 4}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        open_input(r.bytes);
        std::vector<int64_t> values;
        for (size_t i = 0; i < r.values.size(); ++i) values.push_back(read_digits(13));
        EXPECT_EQ(values, r.values);
        EXPECT_EQ(channel_at_eof(13), -1);
        close_file(13, true);
    }
}

TEST_F(text_io_test, print_columns_and_zones) {
    struct row {
        const char* label;
        std::vector<item> items;
        std::string bytes;
        int64_t column;
    } rows[] = {
        {"two items, one line end", {{"abc", 0, 0, 0}, {"def", 0, 0, 1}}, "abcdef\r\n", 1},
        {"3 bytes to the next zone", {{"abc", 0, 1, 0}}, "abc" + std::string(11, ' '), 15},
        {"13 bytes to the next zone",
         {{std::string(13, 'x'), 0, 1, 0}},
         std::string(13, 'x') + " ",
         15},
        {"14 bytes to the next zone",
         {{std::string(14, 'x'), 0, 1, 0}},
         std::string(14, 'x') + std::string(14, ' '),
         29},
        {"a trailing blank", {{"-5", 1, 0, 0}}, "-5 ", 4},
        {"trailing blank and zone", {{"a", 1, 1, 0}}, "a" + std::string(13, ' '), 15},
        {"CR starts the column again", {{"ab\rc", 0, 1, 0}}, "ab\rc" + std::string(13, ' '), 15},
        {"LF alone keeps the column", {{"ab\nc", 0, 1, 0}}, "ab\nc" + std::string(11, ' '), 15},
        {"CR as the eighth byte",
         {{"abcdefg\rhi", 0, 1, 0}},
         "abcdefg\rhi" + std::string(12, ' '),
         15},
        {"CR in the second eight bytes", {{"abcdefghij\rk", 0, 0, 0}}, "abcdefghij\rk", 2},
        {"CR in a long text",
         {{std::string(70, 'x') + "\ry", 0, 0, 0}},
         std::string(70, 'x') + "\ry",
         2},
        {"an empty line", {{"", 0, 0, 1}}, "\r\n", 1},
        {"an index line",
         {{" 0", 1, 0, 0},
          {", ", 0, 0, 0},
          {" 1", 1, 0, 0},
          {", ", 0, 0, 0},
          {" 2", 1, 0, 0},
          {", -1,", 0, 0, 1}},
         " 0 ,  1 ,  2 , -1,\r\n",
         1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        open_file(name("out"), mode_output, 3, 0, 12, 0, false);
        for (const item& i : r.items)
            channel_print(12, text(i.text), i.trailing_blank, i.next_zone, i.line_end);
        EXPECT_EQ(pending_error, 0u);
        EXPECT_EQ(column(12), r.column);
        close_file(12, true);
        EXPECT_EQ(read_file("out"), r.bytes);
    }
}

// The items of one print statement given together make the bytes and the column that
// printing them one by one makes, whatever their texts hold.
TEST_F(text_io_test, items_together_print_as_one_by_one) {
    std::mt19937 random(3);
    const std::string pieces[] = {"a", "12", "\r", "\n", " ", "-1,", "abcdefgh", ", "};
    for (int round = 0; round < 500; ++round) {
        std::vector<item> items(1 + random() % 8);
        for (item& i : items) {
            for (int n = int(random() % 4); n > 0; --n)
                i.text += pieces[random() % std::size(pieces)];
            i.trailing_blank = random() % 2, i.next_zone = random() % 4 == 0;
            i.line_end = random() % 5 == 0;
        }
        auto printed = [&](bool together) {
            open_file(name("out"), mode_output, 3, 0, 12, 0, false);
            // Some bytes wait in the buffer first, so the items can join them.
            channel_print(12, text(std::string(random() % 20, 'w')), false, false, false);
            if (together) {
                std::vector<print_piece> pieces_given;
                for (const item& i : items)
                    pieces_given.push_back({i.text, i.trailing_blank, i.next_zone, i.line_end});
                channel_print_items(12, pieces_given.data(), int32_t(pieces_given.size()));
                channel_print_items(12, nullptr, 0); // no item prints nothing
            } else {
                for (const item& i : items)
                    channel_print(12, text(i.text), i.trailing_blank, i.next_zone, i.line_end);
            }
            int64_t end_column = column(12);
            close_file(12, true);
            return read_file("out") + " column " + std::to_string(end_column);
        };
        uint32_t seed = uint32_t(random());
        random.seed(seed);
        std::string together = printed(true);
        random.seed(seed);
        ASSERT_EQ(together, printed(false));
        // The column, worked out byte by byte from what was written.
        std::string bytes = together.substr(0, together.rfind(" column "));
        int64_t expected = 1;
        for (char c : bytes) expected = c == '\r' ? 1 : c == '\n' ? expected : expected + 1;
        if (!bytes.empty() && items.back().line_end) expected = 1;
        ASSERT_EQ(together.substr(together.rfind(' ') + 1), std::to_string(expected)) << bytes;
    }
}

// A statement's items waiting in the buffer, whose write-out then stops after any
// number of bytes: the column, the error and the bytes written are those of the same
// items printed one by one. Plain statements (no CR or LF, a line end after the last
// alone, as the scene's index lines are) are noted as one; the others item by item.
TEST_F(text_io_test, a_failed_write_out_leaves_the_column_as_one_by_one) {
    std::mt19937 random(7);
    const std::string plain_pieces[] = {"a", "12", " ", "-1,", "abcdefgh", ", ", ""};
    const std::string other_pieces[] = {"\r", "\n", "x"};
    for (int round = 0; round < 150; ++round) {
        bool plain = round % 3 != 0;
        std::vector<item> items(1 + random() % 6);
        for (size_t k = 0; k < items.size(); ++k) {
            item& i = items[k];
            for (int n = int(random() % 3); n > 0; --n)
                i.text += plain || random() % 2 ? plain_pieces[random() % std::size(plain_pieces)]
                                                : other_pieces[random() % std::size(other_pieces)];
            i.trailing_blank = random() % 2, i.next_zone = random() % 4 == 0;
            i.line_end = (plain ? k + 1 == items.size() : true) && random() % 3 == 0;
        }
        size_t waiting = random() % 20;
        SCOPED_TRACE("round " + std::to_string(round));
        stops_as_one_by_one(items, std::string(waiting, 'w'));
        if (HasFatalFailure()) return;
    }
}

// Statements that look plain until one look at their bytes, or that outgrow the bytes
// put together at once: printed together, with a write-out that stops after any
// number of bytes, they leave the column, the error and the bytes of one by one.
TEST_F(text_io_test, statements_near_plain_print_as_one_by_one) {
    const std::string long_text(60, 'x');
    struct row {
        const char* label;
        std::vector<item> items;
    } rows[] = {
        {"plain index line",
         {{"12", true, false, false},
          {", ", false, false, false},
          {"7", true, false, false},
          {", ", false, false, false},
          {"3", true, false, false},
          {", -1,", false, false, true}}},
        {"CR in the first text",
         {{"1\r2", true, false, false}, {", ", false, false, false}, {"-1,", false, false, true}}},
        {"LF in the last text",
         {{"12", true, false, false}, {", ", false, false, false}, {"-1\n,", false, false, true}}},
        {"CR as a whole middle text",
         {{"ab", false, false, false}, {"\r", false, false, false}, {"cd", false, false, true}}},
        {"line end in a middle item",
         {{"ab", false, false, true}, {"cd", true, false, false}, {"ef", false, false, false}}},
        {"zones after plain texts",
         {{"abc", false, true, false}, {"defgh", false, true, false}, {"i", false, false, false}}},
        {"too long to put together",
         {{long_text, false, true, false},
          {long_text, false, true, false},
          {long_text, false, true, false},
          {long_text, false, true, true}}},
        {"six texts of eight",
         {{"abcdefgh", false, false, false},
          {"abcdefgh", false, false, false},
          {"abcdefgh", false, false, false},
          {"abcdefgh", false, false, false},
          {"abcdefgh", false, false, false},
          {"abcdefgh", false, false, true}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(print_stopping(r.items, "wait", true, 1L << 30),
                  print_stopping(r.items, "wait", false, 1L << 30));
        stops_as_one_by_one(r.items, "wait");
        if (HasFatalFailure()) return;
    }
}

TEST_F(text_io_test, print_errors) {
    write_file("in", "x");
    open_file(name("in"), mode_input, 0, 0, 13, 0, false);
    open_file(name("read only"), mode_output, 2, 0, 14, 0, false);
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    ASSERT_EQ(pending_error, 0u);
    struct row {
        const char* label;
        int32_t number;
        int fault; // errno of the failing write, or 0
        uint32_t error;
    } rows[] = {
        {"an input channel", 13, 0, 54},
        {"a number that is not open", 9, 0, 52},
        {"number 0", 0, 0, 52},
        {"no write permission", 14, 0, 75},
        {"a write refused", 12, EACCES, 70},
        {"a write fault", 12, EIO, 75},
        {"a full disk", 12, ENOSPC, 61},
        {"a negative number", -1, 0, 0},
    };
    for (const row& r : rows) {
        pending_error = 0;
        if (r.fault) fail_write(0, r.fault);
        channel_print(r.number, text("abc"), false, false, true);
        secure_statement_writes(); // the statement ends
        EXPECT_EQ(pending_error, r.error) << r.label;
    }
    EXPECT_EQ(column(12), 1);
    close_all_channels();
    EXPECT_EQ(read_file("in"), "x");
    EXPECT_EQ(read_file("out"), "");
}

TEST_F(text_io_test, a_short_print_keeps_what_was_written) {
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    limit_writes(2);
    channel_print(12, text("abc"), false, false, true);
    secure_statement_writes(); // the statement ends
    EXPECT_EQ(pending_error, 75u);
    EXPECT_EQ(column(12), 1); // unchanged: the text did not go out whole
    // The blanks fail after the text went out: the column has moved over both.
    pending_error = 0;
    limit_writes(1);
    channel_print(12, text("d"), true, false, false);
    secure_statement_writes();
    EXPECT_EQ(pending_error, 75u);
    EXPECT_EQ(column(12), 3);
    close_file(12, true);
    EXPECT_EQ(read_file("out"), "abd");
}

// An item longer than the write buffer goes straight out, and when its write fails the
// column is where the unbuffered print leaves it: unchanged while its text did not go
// out whole, past its blanks once it did.
TEST_F(text_io_test, a_long_item_goes_straight_out) {
    const std::string long_text(70000, 'x');
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    channel_print(12, text(long_text), true, false, true);
    EXPECT_EQ(read_file("out"), long_text + " \r\n") << "out before the statement ends";
    EXPECT_EQ(column(12), 1);
    limit_writes(100);
    channel_print(12, text(long_text), true, false, false);
    EXPECT_EQ(pending_error, 75u);
    EXPECT_EQ(column(12), 1);
    pending_error = 0;
    limit_writes(70000);
    channel_print(12, text(long_text), true, false, false);
    EXPECT_EQ(pending_error, 75u);
    EXPECT_EQ(column(12), 70002);
    pending_error = 0;
    close_file(12, true);
    EXPECT_EQ(read_file("out"), long_text + " \r\n" + long_text.substr(0, 100) + long_text);
}

TEST_F(text_io_test, read_errors) {
    open_input("abc\r\n");
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    open_file(name("in"), mode_random, 0, 0, 14, 0, false);
    ASSERT_EQ(pending_error, 0u);
    // Input with write access only: the look at the first byte fails, the file stays.
    open_file(name("in"), mode_input, 3, 0, 15, 0, false);
    ASSERT_EQ(pending_error, 75u);
    ASSERT_EQ(channel_lookup(15), channel_open);
    rt_string* destination = variable();
    struct row {
        const char* label;
        int32_t number;
        int fault, bad_byte; // errno of every read that reaches the bad byte
        uint32_t error;
    } rows[] = {
        {"not open", 9, 0, 0, 52},
        {"an output channel", 12, 0, 0, 75},
        {"a random channel", 14, 0, 0, 54},
        {"no read permission", 15, 0, 0, 75},
        {"a read refused", 13, EACCES, 1, 70},
        {"a read fault", 13, EIO, 1, 75},
        {"a read fault inside the line", 13, EIO, 2, 75},
        {"a read fault at the line end", 13, EIO, 3, 75},
    };
    for (const row& r : rows) {
        pending_error = 0;
        string_assign(destination, text("unchanged"));
        if (r.fault) {
            // Opened afresh with the bad byte in place: the first byte still reads.
            close_file(13, true);
            fail_reads_from(r.bad_byte, r.fault);
            open_file(name("in"), mode_input, 2, 0, 13, 0, false);
            ASSERT_EQ(pending_error, 0u) << r.label;
        }
        channel_read_line(r.number, destination);
        EXPECT_EQ(pending_error, r.error) << r.label;
        EXPECT_EQ(view_of(destination), "unchanged") << r.label;
    }
}

TEST_F(text_io_test, end_of_file_test_errors_and_other_modes) {
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    pending_error = 0;
    EXPECT_EQ(channel_at_eof(12), 0); // output channels never report their end
    EXPECT_EQ(channel_at_eof(9), 0);
    EXPECT_EQ(pending_error, 52u);
    pending_error = 0;
    EXPECT_EQ(channel_at_eof(-1), 0);
    EXPECT_EQ(pending_error, 52u);
}

TEST_F(text_io_test, value_reads_check_the_channel) {
    write_file("in", "1");
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    ASSERT_EQ(pending_error, 0u);
    // Input with write access only: the look at the first byte fails, the file stays.
    open_file(name("in"), mode_input, 3, 0, 15, 0, false);
    ASSERT_EQ(pending_error, 75u);
    ASSERT_EQ(channel_lookup(15), channel_open);
    struct row {
        const char* label;
        int32_t number;
        uint32_t error;
    } rows[] = {
        {"not open", 9, 52},
        {"an output channel: the mode comes first", 12, 54},
        {"no read permission", 15, 75},
    };
    for (const row& r : rows) {
        pending_error = 0;
        EXPECT_EQ(begin_value_read(r.number), no_value_slot) << r.label;
        EXPECT_EQ(pending_error, r.error) << r.label;
    }
    // A negative number passes, and its first read fails with 258.
    pending_error = 0;
    int32_t slot = begin_value_read(-2);
    EXPECT_NE(slot, no_value_slot);
    EXPECT_EQ(channel_read_byte(slot), read_failed);
    EXPECT_EQ(pending_error, 258u);
}

TEST_F(text_io_test, binary_lines_keep_every_byte) {
    write_file("in", "ab\r\ncd\x1a\ne\rf");
    open_file(name("in"), mode_binary, 0, 0, 13, 0, false);
    rt_string* destination = variable();
    for (const char* expected : {"ab", "cd\x1a", "e\rf"}) {
        channel_read_line(13, destination);
        EXPECT_EQ(view_of(destination), expected);
    }
    EXPECT_EQ(channel_at_eof(13), -1);
    EXPECT_EQ(pending_error, 0u);
    channel_read_line(13, destination);
    EXPECT_EQ(pending_error, 62u);
}

TEST_F(text_io_test, statements_wait_while_an_error_is_pending) {
    open_input("abc\r\n");
    open_file(name("out"), mode_output, 3, 0, 12, 0, false);
    pending_error = 5;
    rt_string* destination = variable();
    channel_read_line(13, destination);
    channel_print(12, text("x"), false, false, true);
    EXPECT_EQ(view_of(destination), "");
    EXPECT_EQ(slot_position(channel_slot(13)), 0);
    pending_error = 0;
    close_all_channels();
    EXPECT_EQ(read_file("out"), "");
}
} // namespace

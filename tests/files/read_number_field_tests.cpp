// The numeric field reader on real file channels: values the way the converter reads
// its work files back, fields skipped by the channel's rules, and the channel's errors.
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/read_number_field.h"
#include "runtime/files/text_io.h"
#include "tests/files/file_fixture.h"
#include "tests/strings/memory_source.h"

#include <random>
#include <vector>

namespace {
class read_number_field_test : public file_test {
  protected:
    std::vector<long double> read_values(std::string_view bytes, uint32_t type_word, int count) {
        write_file("in", bytes);
        open_file(name("in"), mode_input, 2, 0, 13, 0, false);
        std::vector<long double> values;
        for (int i = 0; i < count; ++i) values.push_back(read_number_field(13, type_word));
        return values;
    }
};

TEST_F(read_number_field_test, texture_coordinates_and_face_indices) {
    using values = std::vector<long double>;
    EXPECT_EQ(read_values("0.5 0.25\r\n0.125 1\r\n", single_type_word, 4),
              (values{0.5L, 0.25L, 0.125L, 1}));
    EXPECT_EQ(channel_at_eof(13), -1);
    close_file(13, true);
    EXPECT_EQ(read_values("  1   2 3\r\n-4,5\r\n", int32_type_word, 5), (values{1, 2, 3, -4, 5}));
    close_file(13, true);
    // The rest of a field that is no number is skipped up to its separator.
    EXPECT_EQ(read_values("12abc 5\r\n2.5x,3.5", int32_type_word, 3), (values{12, 5, 2}));
    EXPECT_EQ(read_number_field(13, int32_type_word), 4); // 3.5 rounds to even
    EXPECT_EQ(pending_error, 0u);
}

TEST_F(read_number_field_test, errors_of_the_channel_and_of_the_value) {
    read_values("7\r\n", int32_type_word, 1);
    EXPECT_EQ(read_number_field(13, int32_type_word), 0);
    EXPECT_EQ(pending_error, 62u) << "past the end of the file";
    pending_error = 0;
    EXPECT_EQ(read_number_field(9, int32_type_word), 0);
    EXPECT_EQ(pending_error, 52u) << "a number that is not open";
    pending_error = 0;
    close_file(13, true);
    EXPECT_EQ(read_values("2147483648 1", int32_type_word, 1)[0], 0);
    EXPECT_EQ(pending_error, 6u) << "beyond a 32-bit integer";
    // The overflowing field was still finished: the next value is read from behind it.
    pending_error = 0;
    EXPECT_EQ(read_number_field(13, int32_type_word), 1);
}

// A file channel behind the seam must read what memory behind it reads: over many
// fields, valid or not, the same values and the same errors (Overflow 6, past the end
// 62), with the channel's own way of ending a field.
TEST_F(read_number_field_test, the_channel_reads_what_the_seam_reads) {
    std::mt19937 random(7);
    const std::string pieces[] = {
        "0",          "1",  "9",  "5", ".", "-", "+", "E",
        "d",          "&H", "&O", "F", "7", " ", "x", "00000000000000000000",
        "99999999999"};
    std::vector<std::string> fields = {"",
                                       "   ",
                                       "2147483648",
                                       "-2147483649",
                                       "1E39",
                                       std::string(300, '7'),
                                       "&H1FFFFFFFFFFFFFFFF",
                                       "0.5",
                                       "-.25",
                                       "2.5",
                                       "1D+3",
                                       "&O17",
                                       "12abc"};
    while (fields.size() < 3000) {
        std::string field;
        for (int n = int(random() % 6); n >= 0; --n) field += pieces[random() % std::size(pieces)];
        fields.push_back(field);
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        // With a line end, or alone in the file (blanks alone are then past the end).
        std::string file = i % 2 ? fields[i] + "\r\n" : fields[i];
        for (uint32_t type_word : {single_type_word, int32_type_word}) {
            pending_error = 0;
            memory_source bytes{file};
            long double expected = read_number(bytes.source(), type_word);
            uint32_t expected_error = pending_error;
            pending_error = 0;
            long double read = read_values(file, type_word, 1)[0];
            ASSERT_EQ(pending_error, expected_error) << "\"" << file << "\"";
            ASSERT_EQ(read, expected) << "\"" << file << "\"";
            pending_error = 0;
            close_file(13, true);
        }
    }
}
// Fields read from memory that the file's cached window hands out: a field, its
// separator or the byte after it may lie across the end of the 64 KiB window, and the
// end-of-file byte 26 ends the data wherever it stands.
TEST_F(read_number_field_test, fields_across_the_end_of_the_cached_window) {
    for (std::string separator : {" ", ",", "\r\n", "  ", " ,"}) {
        for (size_t before_end = 0; before_end < 12; ++before_end) {
            // "1" fields up to a few bytes before 64 KiB, then one long field across it.
            std::string file;
            std::vector<long double> expected;
            while (file.size() + 2 <= 65536 - before_end) {
                file += "1 ";
                expected.push_back(1);
            }
            file.append(65536 - before_end - file.size(), ' ');
            file += "123456789" + separator + "-42" + separator + "7";
            expected.insert(expected.end(), {123456789, -42, 7});
            auto count = static_cast<int>(expected.size());
            ASSERT_EQ(read_values(file, int32_type_word, count), expected)
                << before_end << " \"" << separator << "\"";
            EXPECT_EQ(pending_error, 0u);
            EXPECT_EQ(channel_at_eof(13), -1);
            close_file(13, true);
        }
    }
    // The byte 26 ends the data in the middle of the window, at every later read.
    EXPECT_EQ(read_values("5 6\x1a"
                          "7 8\r\n",
                          int32_type_word, 2),
              (std::vector<long double>{5, 6}));
    EXPECT_EQ(channel_at_eof(13), -1);
    EXPECT_EQ(read_number_field(13, int32_type_word), 0);
    EXPECT_EQ(pending_error, 62u);
    pending_error = 0;
    EXPECT_EQ(read_number_field(13, int32_type_word), 0);
    EXPECT_EQ(pending_error, 62u);
    pending_error = 0;
    close_file(13, true);
}
// A statement that reads several numbers reads what as many single reads read: the
// same values, the same errors after the same fields, and the same place in the file.
TEST_F(read_number_field_test, several_fields_at_once_read_as_one_by_one) {
    std::mt19937 random(12);
    const std::string pieces[] = {"0",   "1",         "9",          ".",          "-",   "E",
                                  "&H",  "F",         "x",          "00",         "123", "+",
                                  "-12", "123456789", "2147483647", "-2147483648"};
    const std::string separators[] = {" ", ",", "\r\n", "  ", " , ", "\n\r", "\t", "\r", "\n"};
    for (int file_index = 0; file_index < 800; ++file_index) {
        // Whole numbers for an integer target have a short route of their own.
        uint32_t type_word = file_index % 2 ? int32_type_word : single_type_word;
        std::string file;
        for (int field = int(random() % 30); field >= 0; --field) {
            for (int n = int(random() % 4); n >= 0; --n)
                file += pieces[random() % std::size(pieces)];
            file += separators[random() % std::size(separators)];
        }
        if (random() % 5 == 0) file.insert(random() % (file.size() + 1), "\x1a");
        std::vector<int32_t> statements;
        for (int n = 0; n < 12; ++n) statements.push_back(1 + int32_t(random() % 6));
        // Each statement's values, the error it left, and where the file then stands.
        auto reads = [&](bool together) {
            std::vector<std::string> seen;
            write_file("in", file);
            open_file(name("in"), mode_input, 2, 0, 13, 0, false);
            for (int32_t want : statements) {
                long double values[6];
                int32_t got = 0;
                if (together)
                    got = read_number_fields(13, type_word, values, want);
                else
                    for (; got < want && pending_error == 0; ++got)
                        values[got] = read_number_field(13, type_word);
                for (int32_t i = 0; i < got; ++i) seen.push_back(std::to_string(double(values[i])));
                seen.push_back("error " + std::to_string(pending_error));
                pending_error = 0;
                seen.push_back("at " + std::to_string(slot_position(channel_slot(13))) + " end " +
                               std::to_string(channel_at_eof(13)));
            }
            close_file(13, true);
            return seen;
        };
        ASSERT_EQ(reads(true), reads(false)) << file;
    }
}
} // namespace

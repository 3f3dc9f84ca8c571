// The VRML writer's reads of its work files, whose fields the numeric field reader
// scans where the file's cache holds them, against the same scan made the long way,
// one channel read per byte: after every statement, over files of the scan's own form
// and files that are not, the values, errors, where the file then stands and what the
// end-of-file test says must agree, with faults of the medium planted in the middle.
#include "converter/converter_variables.h"
#include "converter/statements.h"
#include "converter/work_file_reading.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/read_number_field.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/type_words.h"
#include "tests/files/byte_reader.h"
#include "tests/files/file_fixture.h"
#include "tests/test_support.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {
enum class route { writer, reader };

// The statements made the long way: every byte a channel read of its own.
void reader_face(converter_variables& v) {
    int32_t* targets[] = {&v.face_v1, &v.face_t1, &v.face_v2, &v.face_t2, &v.face_v3, &v.face_t3};
    long double values[6];
    int32_t read = read_numbers_byte_by_byte(faces_file_number, int32_type_word, values, 6);
    for (int32_t i = 0; i < read; ++i)
        *targets[i] = static_cast<int32_t>(static_cast<double>(values[i]));
    end_statement(183);
}

void reader_texture_pair(converter_variables& v) {
    long double uv[2];
    int32_t read = read_numbers_byte_by_byte(texture_points_file_number, single_type_word, uv, 2);
    if (read > 0) v.tex_u = static_cast<float>(uv[0]);
    if (read > 1) v.tex_v = static_cast<float>(uv[1]);
    end_statement(167);
}

class work_file_reading_test : public file_test {
  protected:
    void SetUp() override {
        file_test::SetUp();
        begin_statements();
    }

    // Reads `bytes` as the writer's loop does, one statement through `way` until the
    // end-of-file test holds, and tells after each what it left: the targets, the
    // dialog of its error (answered Yes, which clears the error), where the file
    // stands and the end-of-file test. From `fault_at` on, the medium cannot give the
    // file's bytes.
    std::vector<std::string> statements(const std::string& bytes, bool faces, route way,
                                        long fault_at = -1) {
        int32_t channel = faces ? faces_file_number : texture_points_file_number;
        write_file("work", bytes);
        open_file(name("work"), mode_input, 2, 0, channel, 0, false);
        if (fault_at >= 0) fail_reads_from(fault_at, EIO);
        reset_boxes();
        converter_variables v{};
        std::vector<std::string> seen;
        for (int statement = 0; statement < 20000; ++statement) {
            answer_boxes({box_answer::yes});
            char text[160];
            if (faces) {
                way == route::writer ? read_face(v, 183) : reader_face(v);
                std::snprintf(text, sizeof text, "%d %d %d %d %d %d", v.face_v1, v.face_t1,
                              v.face_v2, v.face_t2, v.face_v3, v.face_t3);
            } else {
                way == route::writer ? read_texture_pair(v, 167) : reader_texture_pair(v);
                std::snprintf(text, sizeof text, "%a %a", double(v.tex_u), double(v.tex_v));
            }
            std::string dialogs;
            for (const shown_box& box : shown_boxes()) dialogs += box.title + " " + box.text + "; ";
            reset_boxes();
            int32_t at_end = channel_at_eof(channel);
            seen.push_back(std::string(text) + " " + dialogs + "at " +
                           std::to_string(channel_position(channel)) + " end " +
                           std::to_string(at_end));
            if (at_end) break;
        }
        fail_reads_from(-1, 0);
        reset_boxes();
        close_file(channel, true);
        return seen;
    }

    // Both routes over the same file must tell the same; returns what they told, one
    // statement a line.
    std::string expect_same(const std::string& bytes, bool faces, long fault_at = -1) {
        std::vector<std::string> writer = statements(bytes, faces, route::writer, fault_at);
        std::vector<std::string> reader = statements(bytes, faces, route::reader, fault_at);
        EXPECT_EQ(writer, reader) << (faces ? "faces" : "texture points") << " fault at "
                                  << fault_at << ":\n"
                                  << bytes.substr(0, 2000);
        std::string told;
        for (const std::string& statement : writer) told += statement + "\n";
        return told;
    }

    std::mt19937 random{2026};
};

// Work files as the scan writes them, and with every kind of damage: the statements
// read the same, whichever route they take.
TEST_F(work_file_reading_test, faces_read_as_the_reader_reads_them) {
    const std::string odd_fields[] = {"2147483648", "-2147483649", "0",   "007",  "-3", "+3",
                                      "1.5",        "2.5",         "1e3", "&H10", "x",  "",
                                      "9999999999"};
    const std::string separators[] = {"  ", ",", " , ", "\t", " \r\n"};
    const std::string line_ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\n\r\n"};
    for (int file = 0; file < 300; ++file) {
        std::string bytes;
        for (int line = int(random() % 12); line >= 0; --line) {
            int fields = random() % 8 ? 6 : int(random() % 9);
            for (int f = 0; f < fields; ++f) {
                if (f > 0) bytes += random() % 25 ? " " : separators[random() % 5];
                if (random() % 30 == 0)
                    bytes += odd_fields[random() % std::size(odd_fields)];
                else
                    bytes += std::to_string(1 + random() % (random() % 2 ? 99 : 999999999));
            }
            if (line > 0 || random() % 4) bytes += random() % 8 ? "\r\n" : line_ends[random() % 5];
        }
        if (random() % 10 == 0) bytes.insert(random() % (bytes.size() + 1), "\x1a");
        expect_same(bytes, true);
    }
}

TEST_F(work_file_reading_test, texture_points_read_as_the_reader_reads_them) {
    const std::string fields[] = {"0.5",
                                  "0.25",
                                  "0",
                                  "-0",
                                  "-0.0",
                                  "1",
                                  "1.",
                                  "+.5",
                                  ".5",
                                  "-12.5",
                                  "0.1234567",
                                  "1e39",
                                  "-1E39",
                                  "1e-50",
                                  "3.4028235e38",
                                  "0.0000000000000000000000001",
                                  "12345678901234567",
                                  "1234567890123456789012",
                                  "&HFF",
                                  "0,5",
                                  "x",
                                  "1.5d2"};
    for (int file = 0; file < 300; ++file) {
        std::string bytes;
        for (int line = int(random() % 12); line >= 0; --line) {
            int count = random() % 10 ? 2 : int(random() % 4);
            for (int f = 0; f < count; ++f) {
                if (f > 0) bytes += random() % 20 ? " " : "  ";
                bytes += random() % 3 ? std::to_string(random() % 10000) + "." +
                                            std::to_string(random() % 100000)
                                      : fields[random() % std::size(fields)];
            }
            if (line > 0 || random() % 4) bytes += "\r\n";
        }
        expect_same(bytes, false);
    }
}

// Files larger than the cache's window: lines lie across its ends, and a byte that the
// medium cannot give ends the reading with error 75 at the same statement either way.
TEST_F(work_file_reading_test, across_the_cache_and_with_faults) {
    std::string faces, pairs;
    for (int i = 0; faces.size() < 150000; ++i) {
        faces += std::to_string(1 + i) + " 1 " + std::to_string(2 + i) + " 2 " +
                 std::to_string(3 + i) + " 3\r\n";
        pairs += "0." + std::to_string(i) + " " + std::to_string(i % 7) + ".5\r\n";
    }
    EXPECT_EQ(expect_same(faces, true).find("Error"), std::string::npos);
    EXPECT_EQ(expect_same(pairs, false).find("Error"), std::string::npos);
    for (int fault = 0; fault < 8; ++fault) {
        long at = long(65536 + random() % (faces.size() - 65536));
        EXPECT_NE(expect_same(faces, true, at).find("Unhandled Error #75"), std::string::npos);
        at = long(65536 + random() % (pairs.size() - 65536));
        EXPECT_NE(expect_same(pairs, false, at).find("Unhandled Error #75"), std::string::npos);
    }
}
} // namespace

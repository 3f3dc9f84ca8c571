// Prints how fast the channels go: printing lines to a work file (the bytes written
// out at the end of every line's statement, as in the converter, and once more with
// no statement ends at all), then reading them back line by line with the
// end-of-file test after each, as the converter does; then a faces work file read
// back six numbers a statement, and index lines of six items printed a statement
// each, as the writer does. Not a test; run it by hand (files_bench [lines]).
#include "runtime/core/rt_error.h"
#include "runtime/core/static_pool.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/read_number_field.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/type_words.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(const char* what, long lines, int64_t bytes, double seconds) {
    std::printf("%-28s %8ld lines %10lld bytes %8.3f s %9.2f MB/s %8.2f us/line\n", what, lines,
                static_cast<long long>(bytes), seconds, bytes / seconds / 1e6,
                seconds * 1e6 / static_cast<double>(lines));
}
} // namespace

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 100000;
    static_pool_init();
    string_pool_init();
    char directory[] = "/tmp/quillform_bench_XXXXXX";
    if (!mkdtemp(directory)) return 1;
    std::string file = std::string(directory) + "/TEMP_V.TMP";
    const std::string sample = "v 0.123456 -1.234567 2.345678";
    int32_t base = temp_mark();

    int64_t bytes = static_cast<int64_t>(sample.size() + 2) * lines;
    for (bool statement_ends : {false, true}) {
        auto start = std::chrono::steady_clock::now();
        open_file(literal(file), 4, 3, 0, 14, 0, false);
        for (long i = 0; i < lines; ++i) {
            channel_print(14, literal(sample), false, false, true);
            temp_cleanup(base, 0);
            if (statement_ends) secure_statement_writes();
        }
        close_file(14, true);
        report(statement_ends ? "print, a statement each" : "print, one run", lines, bytes,
               seconds_since(start));
    }

    rt_string* line = string_new(0, false);
    long read = 0;
    auto start = std::chrono::steady_clock::now();
    open_file(literal(file), 3, 2, 0, 14, 0, false);
    do {
        channel_read_line(14, line);
        ++read;
    } while (channel_at_eof(14) == 0 && pending_error == 0);
    close_file(14, true);
    report("read line + end-of-file test", read, bytes, seconds_since(start));

    // A faces work file: six whole numbers a line, each read statement taking a line.
    std::string faces = std::string(directory) + "/TEMP_F.TMP";
    open_file(literal(faces), 4, 3, 0, 16, 0, false);
    for (long i = 0; i < lines; ++i) {
        std::string face = std::to_string(i + 1) + " " + std::to_string(i % 977 + 1) + " " +
                           std::to_string(i + 2) + " " + std::to_string(i % 977 + 2) + " " +
                           std::to_string(i + 3) + " " + std::to_string(i % 977 + 3);
        channel_print(16, literal(face), false, false, true);
        temp_cleanup(base, 0);
        secure_statement_writes();
    }
    close_file(16, true);
    open_file(literal(faces), 3, 2, 0, 16, 0, false);
    long faces_read = 0;
    long double values[6];
    long double sum = 0;
    start = std::chrono::steady_clock::now();
    do {
        read_number_fields(16, int32_type_word, values, 6);
        sum += values[5];
        secure_statement_writes();
        ++faces_read;
    } while (channel_at_eof(16) == 0 && pending_error == 0);
    double faces_seconds = seconds_since(start);
    report("six numbers + end-of-file", faces_read, 0, faces_seconds);
    close_file(16, true);

    // Index lines: six items a print statement, as the writer prints a face.
    start = std::chrono::steady_clock::now();
    open_file(literal(file), 4, 3, 0, 14, 0, false);
    const print_piece items[] = {{" 12345", true}, {", "},           {" 12346", true},
                                 {", "},           {" 12347", true}, {", -1,", false, false, true}};
    for (long i = 0; i < lines; ++i) {
        channel_print_items(14, items, 6);
        secure_statement_writes();
    }
    close_file(14, true);
    report("index line of six items", lines, lines * 32, seconds_since(start));

    unlink(faces.c_str());
    unlink(file.c_str());
    rmdir(directory);
    return pending_error == 0 && read == lines && faces_read == lines && sum > 0 ? 0 : 1;
}

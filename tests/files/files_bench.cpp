// Prints how fast the channels go: printing lines to a work file (the bytes written
// out at the end of every line's statement, as in the converter, and once more with
// no statement ends at all), then reading them back line by line with the
// end-of-file test after each, as the converter does. Not a test; run it by hand
// (files_bench [lines]).
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/frame/rt_error.h"
#include "runtime/frame/static_pool.h"
#include "runtime/strings/rt_string.h"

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

    unlink(file.c_str());
    rmdir(directory);
    return pending_error == 0 && read == lines ? 0 : 1;
}

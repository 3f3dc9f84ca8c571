// Benchmark: converts a synthetic textured grid of 100,000 triangles through the
// real converter (headless) and prints the time and the OBJ bytes per second. The
// fixed cost of a run (start-up, typing) is measured on a one-triangle model and
// taken off.
#include "tests/converter/harness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {
// A grid of columns x rows cells, two triangles each, texture coordinates across it.
long write_grid(const std::string& path, int columns, int rows) {
    std::ofstream obj(path, std::ios::binary);
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) obj << "v " << x * 0.01 << ' ' << y * 0.01 << " 0\r\n";
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            obj << "vt " << double(x) / columns << ' ' << double(y) / rows << "\r\n";
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            int a = y * (columns + 1) + x + 1, b = a + 1, c = a + columns + 1, d = c + 1;
            obj << "f " << a << '/' << a << ' ' << b << '/' << b << ' ' << d << '/' << d << "\r\n";
            obj << "f " << a << '/' << a << ' ' << d << '/' << d << ' ' << c << '/' << c << "\r\n";
        }
    obj.close();
    struct stat info {};
    stat(path.c_str(), &info);
    return static_cast<long>(info.st_size);
}

double timed_run(const std::string& directory, const char* model) {
    converter_run run;
    run.directory = directory;
    run.answers = {model, "grid.jpg", "grid.wrl"};
    auto start = std::chrono::steady_clock::now();
    converter_outcome outcome = run_converter(run);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (outcome.status != 0 || !outcome.boxes.empty()) {
        std::fprintf(stderr, "conversion of %s failed (status %d, %zu boxes)\n", model,
                     outcome.status, outcome.boxes.size());
        std::exit(1);
    }
    return seconds;
}
} // namespace

int main() {
    char directory[] = "/tmp/quillform-bench-XXXXXX";
    if (!mkdtemp(directory)) return 1;
    std::string dir = directory;
    write_grid(dir + "/tiny.obj", 1, 1);
    long bytes = write_grid(dir + "/grid.obj", 250, 200);
    double fixed = timed_run(dir, "tiny.obj");
    double total = timed_run(dir, "grid.obj");
    struct stat info {};
    stat((dir + "/grid.wrl").c_str(), &info);
    double seconds = total - fixed;
    std::printf("100000 triangles: OBJ %.2f MB, VRML %.2f MB\n", bytes / 1e6, info.st_size / 1e6);
    std::printf("conversion %.2f s (run %.2f s less %.2f s of start-up and typing), %.2f MB/s\n",
                seconds, total, fixed, bytes / 1e6 / seconds);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}

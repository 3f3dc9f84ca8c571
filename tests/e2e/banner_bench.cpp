// Benchmark (not a test): the time from a program's start to its banner on screen.
// Each run starts the program, then looks for its window ("Untitled") and reads the
// window's top rows about every millisecond until they show the expected picture's
// pixels; then the program is ended and the next run starts. Prints the median and
// the range over the runs.
// Usage: banner_bench <expected.ppm> <rows> <runs> <program> [arguments...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using bench_clock = std::chrono::steady_clock;
constexpr int cell_height = 16;

struct picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB
};

// A binary PPM (P6, maxval 255), as the probe writes it.
bool read_ppm(const char* path, picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> out.width >> out.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || out.width <= 0 || out.height <= 0) return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(out.width) * out.height * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return false;
    for (size_t i = 0; i < bytes.size(); i += 3)
        out.pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    return true;
}

// A viewable window named `title` among the descendants of `top`, or 0.
Window find_window(Display* display, Window top, const char* title) {
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, top, &root_return, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        if (name) XFree(name);
        if (!found) found = find_window(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0; // a window that goes away between the look and the read
}

// Whether the window's top `rows` text rows show the picture's.
bool shows(Display* display, Window window, const picture& expected, int rows) {
    int height = rows * cell_height;
    XImage* image = XGetImage(display, window, 0, 0, expected.width, height, AllPlanes, ZPixmap);
    if (!image) return false;
    bool same = true;
    for (int y = 0; y < height && same; ++y)
        for (int x = 0; x < expected.width && same; ++x)
            same = (XGetPixel(image, x, y) & 0xFFFFFF) ==
                   expected.pixels[static_cast<size_t>(y) * expected.width + x];
    XDestroyImage(image);
    return same;
}

// Milliseconds from the start of the program to its rows on screen; -1 after 10 s.
double one_run(Display* display, const picture& expected, int rows, char** command) {
    auto start = bench_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execv(command[0], command);
        _exit(127);
    }
    double ms = -1;
    for (;;) {
        double now = std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
        if (now > 10000) break;
        Window window = find_window(display, DefaultRootWindow(display), "Untitled");
        if (window && shows(display, window, expected, rows)) {
            ms = now;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return ms;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: banner_bench <expected.ppm> <rows> <runs> <program> [arguments...]\n",
                   stderr);
        return 2;
    }
    picture expected;
    if (!read_ppm(argv[1], expected)) return 2;
    int rows = std::atoi(argv[2]);
    int runs = std::atoi(argv[3]);
    if (rows < 1 || rows * cell_height > expected.height || runs < 1) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XSetErrorHandler(ignore_errors);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double ms = one_run(display, expected, rows, argv + 4);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: the rows never showed\n", i + 1);
            return 1;
        }
        times.push_back(ms);
        // The window of this run is gone before the next one starts.
        while (find_window(display, DefaultRootWindow(display), "Untitled"))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::sort(times.begin(), times.end());
    std::printf("start to banner on screen over %d runs: median %.1f ms (%.1f to %.1f)\n", runs,
                times[times.size() / 2], times.front(), times.back());
    return 0;
}

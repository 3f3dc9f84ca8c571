// Benchmark (not a test): how long a key press takes to reach the screen. Presses
// alternate between a character and Backspace, sent through XTEST to the focused
// window; after each, the window's pixels are read about every millisecond until
// the echo shows. The cursor's own pixel row of every text row is left out of the
// comparison, so that the cursor's blink is not taken for the echo.
// Usage: key_latency_bench <window id> [presses]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {
using bench_clock = std::chrono::steady_clock;
constexpr int cell_height = 16;
constexpr int cursor_row = 14; // of the default cursor shape

struct band {
    int y = 0, height = 0; // pixel rows of the window that are compared
};

// The band's pixels, without the cursor rows; empty when the window cannot be read.
std::vector<uint32_t> read_band(Display* display, Window window, int width, band area) {
    XImage* image = XGetImage(display, window, 0, area.y, width, area.height, AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!image) return pixels;
    for (int y = 0; y < area.height; ++y) {
        if ((area.y + y) % cell_height == cursor_row) continue;
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)));
    }
    XDestroyImage(image);
    return pixels;
}

// The first text row whose pixels differ between two whole-window reads.
int changed_text_row(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
    constexpr int kept_rows = cell_height - 1;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return static_cast<int>(i / width / kept_rows);
    return -1;
}

void press(Display* display, KeyCode key) {
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XFlush(display);
}

void release(Display* display, KeyCode key) {
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
}

// Milliseconds from the press until the band differs from `before`; -1 after 2 s.
double time_to_screen(Display* display, Window window, int width, band area, KeyCode key) {
    std::vector<uint32_t> before = read_band(display, window, width, area);
    auto start = bench_clock::now();
    press(display, key);
    release(display, key);
    for (;;) {
        double ms = std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
        if (read_band(display, window, width, area) != before) return ms;
        if (ms > 2000) return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(900));
    }
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    size_t at = static_cast<size_t>(share * (values.size() - 1) + 0.5);
    return values[at];
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: key_latency_bench <window id> [presses]\n", stderr);
        return 2;
    }
    Window window = std::strtoul(argv[1], nullptr, 0);
    int presses = argc > 2 ? std::atoi(argv[2]) : 200;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 2;
    int width = attributes.width;
    band whole{0, attributes.height};
    KeyCode character = XKeysymToKeycode(display, XK_x);
    KeyCode backspace = XKeysymToKeycode(display, XK_BackSpace);

    // The text row being typed on, from a first character.
    std::vector<uint32_t> before = read_band(display, window, width, whole);
    if (time_to_screen(display, window, width, whole, character) < 0) return 1;
    int row = changed_text_row(before, read_band(display, window, width, whole), width);
    if (row < 0) return 1;
    band line{row * cell_height, cell_height};

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause_ms(20, 80); // any phase of the passes
    std::vector<double> times;
    int lost = 0;
    for (int i = 0; i < presses; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
        double ms = time_to_screen(display, window, width, line, i % 2 ? character : backspace);
        if (ms < 0)
            ++lost;
        else
            times.push_back(ms);
    }
    if (times.empty()) return 1;
    std::printf("key to screen over %zu presses: median %.1f ms, 95th percentile %.1f ms, "
                "max %.1f ms, %d not seen\n",
                times.size(), percentile(times, 0.5), percentile(times, 0.95),
                *std::max_element(times.begin(), times.end()), lost);
    return 0;
}

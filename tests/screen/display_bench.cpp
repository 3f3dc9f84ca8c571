// Benchmark of the frame builder (not a test): the cost of a pass that draws the
// whole page, of one that redraws one changed cell, and of one that finds nothing
// changed. Prints microseconds per pass.
#include "tests/screen/display_test_page.h"

#include <chrono>
#include <cstdio>

namespace {
template <class Change>
double microseconds_per_pass(display_test_page& t, int32_t passes, Change change) {
    auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < passes; ++i) {
        change(i);
        t.build();
    }
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / passes;
}
} // namespace

int main() {
    display_test_page t;
    for (int32_t i = 0; i < 2000; ++i)
        t.put(i % 80, i / 80, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7 % 128));
    t.build();
    constexpr int32_t passes = 2000;
    // A palette change makes the builder draw every cell.
    double full = microseconds_per_pass(
        t, passes, [&](int32_t i) { t.palette[15] = i % 2 ? 0xFFFFFFFF : 0xFFFFFFFE; });
    double one_cell = microseconds_per_pass(
        t, passes, [&](int32_t i) { t.put(40, 12, static_cast<uint8_t>('A' + i % 2), 0x1E); });
    double unchanged = microseconds_per_pass(t, passes, [](int32_t) {});
    std::printf("frame builder, 80x25 page, microseconds per pass (%d passes each):\n", passes);
    std::printf("  full frame        %8.1f\n", full);
    std::printf("  one-cell change   %8.1f\n", one_cell);
    std::printf("  nothing changed   %8.1f\n", unchanged);
    return 0;
}

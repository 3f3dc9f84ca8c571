// Figures, not a test: the cost of the number work on the converter's road, per call.
// Usage: numbers_bench [iterations]
#include "runtime/core/static_pool.h"
#include "runtime/strings/number_scan.h"
#include "runtime/strings/number_text.h"
#include "runtime/strings/picture_format.h"
#include "tests/strings/memory_source.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Times three loops in turn and prints the mean wall time per call. The pools are set up before
// any string is made; then main hands each body to measure, which passes it the loop index. Resets
// inside a body count towards its figure.
template <typename F>
void measure(const char* what, long iterations, F&& body) {
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < iterations; ++i) body(i);
    std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    std::printf("%-44s %9.0f ns\n", what, spent.count() / static_cast<double>(iterations));
}
} // namespace

int main(int argc, char** argv) {
    long iterations = argc > 1 ? std::atol(argv[1]) : 200000;
    static_pool_init();
    string_pool_init();
    int32_t base = temp_mark();
    rt_string* output = string_new(0, false);
    rt_string* picture = string_assign(string_new(0, false), literal("#.#### #.####,"));
    measure("two singles through \"#.#### #.####,\"", iterations, [&](long i) {
        int32_t next = format_single(picture, static_cast<float>(i % 1000) / 999, 0, output);
        // The returned position lets the second value go on in the picture where the first
        // stopped.
        format_single(picture, 0.25f, next, output);
        // Without this the output would grow with every round.
        string_assign(output, empty_string);
        temp_cleanup(base, 0);
    });
    char digits[12];
    // Volatile, so that the optimizer must keep the results.
    volatile int32_t sink = 0;
    measure("int32_text", iterations, [&](long i) {
        sink = sink + int32_text(static_cast<int32_t>(i * 7919), digits) + digits[1];
    });
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "0.5 0.25 ";
    memory_source bytes{lines};
    measure("read_number of a texture coordinate (memory)", iterations, [&](long) {
        // Starts the text again at its end, so any iteration count still reads numbers.
        if (bytes.position >= lines.size()) bytes.position = 0;
        read_number(bytes.source(), single_type_word);
    });
    return 0;
}

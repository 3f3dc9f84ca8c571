// Numbers to text: the sign column of a printed 32-bit integer.
#include "runtime/strings/number_text.h"
#include "tests/strings/runtime_fixture.h"

#include <climits>
#include <string>

namespace {
// Runs a table of boundary values through int32_text on the shared string fixture and compares
// each whole text, its first column included.
class number_text_test : public runtime_test {};

TEST_F(number_text_test, integers_have_a_sign_column) {
    struct row {
        const char* label;
        int32_t value;
        const char* expected;
    };
    const row rows[] = {
        {"zero", 0, " 0"},
        {"minus one", -1, "-1"},
        {"positive", 123, " 123"},
        {"negative", -45, "-45"},
        {"smallest 32-bit", INT32_MIN, "-2147483648"},
        {"largest 32-bit", INT32_MAX, " 2147483647"},
    };
    for (const row& r : rows) {
        // The longest row, -2147483648, takes eleven characters, so twelve bytes hold any of them;
        // the returned length bounds the text, with no terminator needed.
        char text[12];
        int32_t length = int32_text(r.value, text);
        EXPECT_EQ(std::string(text, static_cast<size_t>(length)), r.expected) << r.label;
    }
}
} // namespace

// Number text in both directions and formatted output stay the same under a locale
// whose decimal separator is a comma (made in the build tree by localedef).
#include "runtime/strings/number_scan.h"
#include "runtime/strings/picture_format.h"
#include "tests/strings/memory_source.h"
#include "tests/strings/runtime_fixture.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {
class comma_locale_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        setenv("LOCPATH", QF_TEST_LOCALES, 1);
        in_force = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        runtime_test::TearDown();
    }
    std::string formatted(const char* picture, long double value) {
        rt_string* output = string_new(0, false);
        format_extended(literal(picture), value, 0, output);
        format_double(literal(picture), static_cast<double>(value), 0, output);
        std::string text = text_of(output);
        string_release(output);
        return text;
    }
    bool in_force = false;
};

TEST_F(comma_locale_test, numbers_keep_their_point) {
    if (!in_force) GTEST_SKIP() << "localedef could not make de_DE.UTF-8 in " QF_TEST_LOCALES;
    char probe[8];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5"); // the C library does follow the locale now

    EXPECT_EQ(formatted("#.##", 1.5L), "1.501.50");
    EXPECT_EQ(formatted("#,###.#", 1234.5L), "1,234.51,234.5");

    memory_source point{"1.5"};
    EXPECT_EQ(read_number(point.source(), 0x20000040), 1.5L);
    memory_source comma{"1,5"};
    EXPECT_EQ(read_number(comma.source(), 0x20000040), 1.0L);
    EXPECT_EQ(comma.stopping, ',');
}
} // namespace

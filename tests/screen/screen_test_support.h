// Shared by the text screen tests: a fresh 80x25 page as the write page for each
// test, and pages shown as rows of text.
#pragma once
#include "runtime/frame/rt_error.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <string>

// Each test prints on a page of its own, freed afterwards; errors are cleared.
class page_test : public testing::Test {
  protected:
    void SetUp() override {
        screen_setup();
        handle = -new_text_page(nullptr, 80, 25);
        select_write_page(handle);
        page = write_page();
    }
    void TearDown() override {
        pending_error = 0;
        free_page(handle);
    }
    int32_t handle = 0;
    text_page* page = nullptr;
};

// Row `row` (1-based) of a page, without its trailing blanks.
inline std::string row_text(const text_page& page, int row) {
    std::string text;
    for (int column = 1; column <= page.width; ++column)
        text += static_cast<char>(page.cells[((row - 1) * page.width + column - 1) * 2]);
    return text.erase(text.find_last_not_of(' ') + 1);
}

// Fills row r with 80 copies of the letter 'a' + r - 1, so scrolled rows show where
// they came from.
inline void letter_rows(text_page& page) {
    for (int row = 1; row <= page.height; ++row)
        for (int column = 1; column <= page.width; ++column)
            page.cells[((row - 1) * page.width + column - 1) * 2] =
                static_cast<uint8_t>('a' + row - 1);
}

inline std::string repeat(char c, size_t count) {
    return std::string(count, c);
}

// Names parameterised cases after their `label`.
struct case_label {
    template <class P>
    std::string operator()(const testing::TestParamInfo<P>& info) const {
        return info.param.label;
    }
};

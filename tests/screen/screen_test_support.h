// Shared by the text screen and line editor tests: a fresh 80x25 page as the write
// page for each test, pages shown as rows of text, and numeric targets by type.
#pragma once
#include "runtime/core/rt_error.h"
#include "runtime/screen/input_check.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <cstring>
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

// Target types by name.
constexpr uint32_t i8 = 8, i16 = 16, i32 = 32, i64 = 64;
constexpr uint32_t u16 = type_unsigned | 16, u64 = type_unsigned | 64;
constexpr uint32_t sgl = type_floating | 32, dbl = type_floating | 64, ext = type_floating | 256;

// The value held by a numeric variable of type `type`.
inline long double stored_number(uint32_t type, const void* bytes) {
    auto read = [bytes](auto value) {
        std::memcpy(&value, bytes, sizeof value);
        return static_cast<long double>(value);
    };
    uint32_t bits = type & type_width;
    if (type & type_floating) return bits == 32 ? read(0.0f) : bits == 64 ? read(0.0) : read(0.0L);
    bool is_unsigned = type & type_unsigned;
    switch (bits) {
    case 8: return is_unsigned ? read(uint8_t{}) : read(int8_t{});
    case 16: return is_unsigned ? read(uint16_t{}) : read(int16_t{});
    case 32: return is_unsigned ? read(uint32_t{}) : read(int32_t{});
    default: return is_unsigned ? read(uint64_t{}) : read(int64_t{});
    }
}

// Every string test starts with no error pending and ends by releasing the temporaries
// it made, as a statement of the program would.
#pragma once
#include "runtime/core/rt_error.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <string>

class runtime_test : public testing::Test {
  protected:
    void SetUp() override {
        pending_error = 0;
        base = temp_mark();
    }
    void TearDown() override {
        temp_cleanup(base, 0);
        pending_error = 0;
    }
    static std::string text_of(const rt_string* s) { return std::string(view_of(s)); }
    int32_t base = 0;
};

// A byte source over memory for the numeric field scan, shared by the unit tests and
// the fuzz target: it can refuse the field or fail a read like a channel would, and it
// records the character the scan handed back.
#pragma once
#include "runtime/core/rt_error.h"
#include "runtime/strings/number_scan.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct memory_source {
    std::string_view bytes;
    size_t position = 0;
    bool refuse = false;          // begin fails with error 52, as for a closed channel
    size_t fail_at = SIZE_MAX;    // reading this position fails with error 57
    int32_t stopping = INT32_MIN; // last character handed to finish; INT32_MIN: none
    int begin_calls = 0;

    byte_source source() { return {this, begin, read_byte, finish}; }

  private:
    static memory_source& of(void* context) { return *static_cast<memory_source*>(context); }
    static bool begin(void* context) {
        ++of(context).begin_calls;
        if (of(context).refuse) rt_error(52);
        return !of(context).refuse;
    }
    static int32_t read_byte(void* context) {
        memory_source& m = of(context);
        if (m.position == m.fail_at) {
            rt_error(57);
            return read_failed;
        }
        if (m.position >= m.bytes.size()) return end_of_data;
        return static_cast<uint8_t>(m.bytes[m.position++]);
    }
    static void finish(void* context, int32_t stopping) { of(context).stopping = stopping; }
};

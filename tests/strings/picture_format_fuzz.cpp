// Fuzzes the picture formatter: any picture, position and value must never crash,
// read outside the picture or loop, and every call must return a position inside the
// picture. Input: a byte choosing the value's kind, 8 bytes of value (or of string),
// a signed position byte, then the picture. Two calls run, as for two values.
#include "runtime/core/rt_error.h"
#include "runtime/core/static_pool.h"
#include "runtime/strings/picture_format.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
rt_string* output = nullptr;

bool prepare() {
    static_pool_init();
    string_pool_init();
    output = string_new(0, false);
    return true;
}

int32_t place(uint8_t kind, const uint8_t* raw, rt_string* picture, int32_t position) {
    double d = 0;
    int64_t i = 0;
    std::memcpy(&d, raw, sizeof d);
    std::memcpy(&i, raw, sizeof i);
    switch (kind % 6) {
    case 0: return format_single(picture, static_cast<float>(d), position, output);
    case 1: return format_double(picture, d, position, output);
    case 2: // reach the exponents only extended precision has
        return format_extended(picture, std::ldexp(static_cast<long double>(d), kind / 6 * 64),
                               position, output);
    case 3: return format_int64(picture, i, position, output);
    case 4: return format_uint64(picture, static_cast<uint64_t>(i), position, output);
    default: return picture_format(picture, position, output, string_from_bytes(raw, 8));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = prepare();
    (void)ready;
    if (size < 10) return 0;
    int32_t base = temp_mark();
    rt_string* picture = string_from_bytes(data + 10, static_cast<int64_t>(size - 10));
    int32_t position = static_cast<int8_t>(data[9]);
    for (int call = 0; call < 2; ++call) {
        pending_error = 0;
        position = place(data[0], data + 1, picture, position);
        if (position < 0 || position > picture->length) std::abort();
    }
    string_assign(output, empty_string);
    temp_cleanup(base, 0);
    pending_error = 0;
    return 0;
}

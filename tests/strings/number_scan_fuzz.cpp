// Fuzzes the numeric field scan: any bytes, read field after field into any target
// type, must never crash, read outside the input or loop, and every value must obey
// its target: 0 after an error, a whole number in range for an integer target.
// Input: a byte choosing the type word, a byte choosing a failing read, then the text.
#include "runtime/core/rt_error.h"
#include "runtime/core/static_pool.h"
#include "runtime/strings/rt_string.h"
#include "tests/strings/memory_source.h"

#include <cmath>
#include <cstdlib>

namespace {
const uint32_t type_words[] = {
    single_type_word,  int32_type_word,   0x20000040, 0x20000100, 8, 16, 64,
    type_unsigned | 8, type_unsigned | 64};

bool prepare() {
    static_pool_init();
    string_pool_init();
    return true;
}

// What a value without an error must satisfy for its target.
bool fits(long double value, uint32_t type_word) {
    if (type_word & type_floating)
        return (type_word & type_width) >= 64 || std::fabs(value) <= 3.402823466E+38;
    if (value != std::floor(value)) return false;
    int width = static_cast<int>(type_word & type_width);
    if (type_word & type_unsigned) return value >= 0 && value < std::ldexp(1.0L, width);
    return value >= -std::ldexp(1.0L, width - 1) && value < std::ldexp(1.0L, width - 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = prepare();
    (void)ready;
    if (size < 2) return 0;
    uint32_t type_word = type_words[data[0] % std::size(type_words)];
    memory_source bytes{{reinterpret_cast<const char*>(data + 2), size - 2}};
    if (data[1] < 64) bytes.fail_at = data[1];
    for (;;) {
        pending_error = 0;
        size_t before = bytes.position;
        long double value = read_number(bytes.source(), type_word);
        if (pending_error != 0 ? value != 0 : !fits(value, type_word)) std::abort();
        // Every field consumes its stopping character; a failed read or the end of the
        // input ends the run.
        if (bytes.position == before || bytes.position >= bytes.bytes.size()) break;
    }
    pending_error = 0;
    return 0;
}

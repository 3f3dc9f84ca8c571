// String operations: every result that is a part of its argument goes through
// narrow(), which owns the consumption rule (in place for a consumable temporary,
// otherwise a new temporary copy that releases a temporary argument).
#include "runtime/strings/string_ops.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"

#include <cstring>

namespace {
void copy_bytes(uint8_t* to, const uint8_t* from, int64_t count) {
    if (count > 0) std::memmove(to, from, static_cast<size_t>(count));
}

// The `count` bytes of `s` from the 0-based `offset`; both already lie inside `s`.
rt_string* narrow(rt_string* s, int64_t offset, int64_t count) {
    if (offset == 0 && count == s->length) return s;
    if (is_consumable(s)) {
        s->text += offset;
        s->length = static_cast<int32_t>(count);
        return s;
    }
    rt_string* part = string_new(count, true);
    // Read s->text only now: making `part` may have compacted the heap under it.
    copy_bytes(part->text, s->text + offset, count);
    if (s->temporary) string_release(s);
    return part;
}
} // namespace

rt_string* temporary_copy(std::string_view bytes) {
    rt_string* s = string_new(static_cast<int64_t>(bytes.size()), true);
    copy_bytes(s->text, reinterpret_cast<const uint8_t*>(bytes.data()), s->length);
    return s;
}

rt_string* char_from_code(int32_t code) {
    if (code < 0 || code > 255) {
        rt_string* empty = string_new(0, true);
        rt_error(error_illegal_function_call);
        return empty;
    }
    rt_string* s = string_new(1, true);
    s->text[0] = static_cast<uint8_t>(code);
    return s;
}

rt_string* trim_left(rt_string* s) {
    int32_t blanks_seen = 0;
    while (blanks_seen < s->length && s->text[blanks_seen] == ' ') ++blanks_seen;
    return narrow(s, blanks_seen, s->length - blanks_seen);
}

rt_string* trim_right(rt_string* s) {
    int32_t kept = s->length;
    while (kept > 0 && s->text[kept - 1] == ' ') --kept;
    return narrow(s, 0, kept);
}

// String operations: every result that is a part of its argument goes through
// narrow(), which owns the consumption rule (in place for a consumable temporary,
// otherwise a new temporary copy that releases a temporary argument).
#include "runtime/strings/string_ops.h"

#include "runtime/frame/rt_error.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
int32_t truth(bool value) {
    return value ? -1 : 0;
}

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

// The value of `s` in storage that may be changed: `s` itself when consumable.
rt_string* writable_copy(rt_string* s) {
    if (is_consumable(s)) return s;
    rt_string* copy = string_new(s->length, true);
    copy_bytes(copy->text, s->text, s->length);
    if (s->temporary) string_release(s);
    return copy;
}

rt_string* shift_range(rt_string* s, uint8_t first, uint8_t last, int delta) {
    rt_string* result = writable_copy(s);
    for (int32_t i = 0; i < result->length; ++i) {
        uint8_t& byte = result->text[i];
        if (byte >= first && byte <= last) byte = static_cast<uint8_t>(byte + delta);
    }
    return result;
}

int compare_strings(const rt_string* a, const rt_string* b) {
    int32_t common = std::min(a->length, b->length);
    int order = common > 0 ? std::memcmp(a->text, b->text, static_cast<size_t>(common)) : 0;
    if (order != 0) return order;
    return (a->length > b->length) - (a->length < b->length);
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
        rt_error(5);
        return empty;
    }
    rt_string* s = string_new(1, true);
    s->text[0] = static_cast<uint8_t>(code);
    return s;
}

rt_string* substring(rt_string* s, int32_t start, int32_t count, bool count_given) {
    // 64 bits: start + count must not wrap for any pair of 32-bit arguments.
    int64_t first = start;
    int64_t n = count;
    if (count_given) {
        if (first <= 0) {
            n -= 1 - first;
            first = 1;
        }
        if (n <= 0 || first > s->length) {
            first = 1;
            n = 0;
        } else if (first + n > s->length) {
            n = s->length - first + 1;
        }
    } else {
        first = std::max<int64_t>(first, 1);
        n = std::max<int64_t>(s->length - first + 1, 0);
        if (n == 0) first = 1;
    }
    return narrow(s, first - 1, n);
}

void overwrite_range(rt_string* destination, int32_t start, int32_t count, rt_string* source,
                     bool count_given) {
    if (pending_error) return;
    // A literal's bytes are constant data, and the low area holds the shared
    // empty_string and blank_string: neither may be written through here.
    if (destination->read_only || destination->in_low_area) return;
    int64_t n = count_given ? count : source->length;
    int64_t first = start;
    int64_t skip = 0;
    if (first <= 0) {
        skip = 1 - first;
        n -= skip;
        first = 1;
    }
    if (n <= 0 || first > destination->length || skip >= source->length) return;
    n = std::min({n, destination->length - first + 1, source->length - skip});
    // memmove: the source may be the destination itself.
    copy_bytes(destination->text + first - 1, source->text + skip, n);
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

rt_string* upper_case(rt_string* s) {
    return shift_range(s, 'a', 'z', 'A' - 'a');
}
rt_string* lower_case(rt_string* s) {
    return shift_range(s, 'A', 'Z', 'a' - 'A');
}

rt_string* left_part(rt_string* s, int32_t count) {
    return narrow(s, 0, std::clamp(count, 0, s->length));
}

rt_string* right_part(rt_string* s, int32_t count) {
    int32_t n = std::clamp(count, 0, s->length);
    return narrow(s, s->length - n, n);
}

rt_string* blanks(int32_t count) {
    return repeated_byte(count, ' ');
}

rt_string* repeated_byte(int32_t count, uint8_t byte) {
    rt_string* s = string_new(std::max(count, 0), true);
    if (s->length > 0) std::memset(s->text, byte, static_cast<size_t>(s->length));
    return s;
}

int32_t search_text(int32_t start, rt_string* s, rt_string* sought, bool start_given) {
    if (!start_given) start = 1;
    if (s->length == 0) return 0;
    if (start <= 0) {
        if (sought->length == 0) return 0;
        start = 1;
    }
    if (start > s->length) return 0;
    if (sought->length == 0) return start;
    if (sought->length > s->length - start + 1) return 0;
    size_t found = view_of(s).find(view_of(sought), static_cast<size_t>(start - 1));
    return found == std::string_view::npos ? 0 : static_cast<int32_t>(found) + 1;
}

int32_t byte_code_at(rt_string* s, int32_t position, bool position_given) {
    if (!position_given) position = 1;
    if (position < 1 || position > s->length) {
        rt_error(5);
        return 0;
    }
    return s->text[position - 1];
}

namespace {
// The converter compares one- and two-character pieces of every line: lengths first,
// and short texts byte by byte rather than through a library call.
bool same_bytes(const rt_string* a, const rt_string* b) {
    if (a->length != b->length) return false;
    if (a->length > 8) return std::memcmp(a->text, b->text, static_cast<size_t>(a->length)) == 0;
    for (int32_t i = 0; i < a->length; ++i)
        if (a->text[i] != b->text[i]) return false;
    return true;
}
} // namespace

int32_t string_equal(rt_string* a, rt_string* b) {
    return truth(same_bytes(a, b));
}
int32_t string_not_equal(rt_string* a, rt_string* b) {
    return truth(!same_bytes(a, b));
}
int32_t string_less(rt_string* a, rt_string* b) {
    return truth(compare_strings(a, b) < 0);
}
int32_t string_less_equal(rt_string* a, rt_string* b) {
    return truth(compare_strings(a, b) <= 0);
}
int32_t string_greater(rt_string* a, rt_string* b) {
    return truth(compare_strings(a, b) > 0);
}
int32_t string_greater_equal(rt_string* a, rt_string* b) {
    return truth(compare_strings(a, b) >= 0);
}

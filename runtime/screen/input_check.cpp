// Field splitting with the quote states, text targets, and the dispatch of a field
// to the check of its target's type.
#include "runtime/screen/input_check.h"

#include "runtime/strings/rt_string.h"

#include <cstring>

bool is_known_target_type(uint32_t type_word) {
    if (type_word & type_text) return true;
    uint32_t bits = type_word & type_width;
    if (type_word & type_floating) return bits == 32 || bits == 64 || bits == 256;
    return bits == 8 || bits == 16 || bits == 32 || bits == 64;
}

void reset_input_target(const input_target& target) {
    if (target.type_word & type_text) {
        // Assigning nothing blanks a fixed-length variable and empties any other.
        string_assign(static_cast<rt_string*>(target.variable), empty_string);
        return;
    }
    if (target.type_word & type_keep_value) return;
    uint32_t bits = target.type_word & type_width;
    // The extended type is kept in a long double, narrower than its nominal width.
    size_t bytes = bits == 256 ? sizeof(long double) : bits / 8;
    std::memset(target.variable, 0, bytes);
}

int32_t split_last_field(std::string_view typed, int32_t target_count, bool whole_line,
                         std::string& field) {
    enum class quote { none, inside, closed } state = quote::none;
    int32_t index = 0;
    field.clear();
    for (char c : typed) {
        bool at_field_start = state == quote::none && field.empty();
        if (c == ',' && state != quote::inside && !whole_line) {
            if (++index >= target_count) return -1;
            state = quote::none;
            field.clear();
        } else if (c == '"' && !whole_line && at_field_start) {
            state = quote::inside; // the quotes themselves are not kept
        } else if (c == '"' && state == quote::inside) {
            state = quote::closed;
        } else if (state == quote::closed) {
            return -1;
        } else {
            field += c;
        }
    }
    return index;
}

bool accept_field(std::string_view field, const input_target& target) {
    if (!(target.type_word & type_text))
        return accept_number(field, target.type_word, target.variable);
    auto* variable = static_cast<rt_string*>(target.variable);
    if (variable->fixed_length && static_cast<int64_t>(field.size()) > variable->length)
        return false;
    string_assign(variable, string_from_bytes(field.data(), static_cast<int64_t>(field.size())));
    return true;
}

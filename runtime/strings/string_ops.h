// String operations on rt_string values that the program uses: a copy of bytes, the
// character of a code, and trimming. A blank is the byte 0x20 only. Operations that
// return a part of their argument consume a temporary argument (narrowing it in place
// when it is consumable).
#pragma once
#include "runtime/strings/rt_string.h"

#include <cstdint>
#include <string_view>

// A new temporary string holding a copy of `bytes`.
rt_string* temporary_copy(std::string_view bytes);

// A temporary string of the one byte `code`; outside 0..255 an empty string and
// error 5.
rt_string* char_from_code(int32_t code);

// The string less its leading / trailing blanks.
rt_string* trim_left(rt_string* s);
rt_string* trim_right(rt_string* s);

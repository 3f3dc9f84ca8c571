// VRML string content from code page 437 text.
#include "converter/vrml_text.h"

#include "runtime/charset/code_page.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"

#include <string>

rt_string* vrml_string_content(rt_string* text) {
    std::string escaped;
    for (char c : view_of(text)) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    if (text->temporary) string_release(text);
    return temporary_copy(utf8_from_cp437(escaped));
}

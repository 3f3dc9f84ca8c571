// VRML string content from code page 437 text.
#include "converter/vrml_text.h"

#include "runtime/charset/code_page.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"

#include <string>

std::string vrml_escaped(std::string_view utf8) {
    std::string escaped;
    for (char c : utf8) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

rt_string* vrml_string_content(rt_string* text) {
    // The escapes are ASCII, so escaping before or after the change to UTF-8 is alike.
    std::string escaped = vrml_escaped(utf8_from_cp437(view_of(text)));
    if (text->temporary) string_release(text);
    return temporary_copy(escaped);
}

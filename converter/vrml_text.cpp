// VRML string content from code page 437 text.
#include "converter/vrml_text.h"

#include "runtime/strings/code_page.h"
#include "runtime/strings/rt_string.h"

#include <cstring>
#include <string>

rt_string* vrml_string_content(rt_string* text) {
    std::string escaped;
    for (char c : view_of(text)) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    std::string utf8 = utf8_from_cp437(escaped);
    if (text->temporary) string_release(text);
    rt_string* content = string_new(static_cast<int64_t>(utf8.size()), true);
    std::memcpy(content->text, utf8.data(), utf8.size());
    return content;
}

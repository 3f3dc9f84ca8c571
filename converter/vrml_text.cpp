// VRML string content from code page 437 text, and urls made of file names.
#include "converter/vrml_text.h"

#include "runtime/charset/code_page.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"

#include <cstdint>
#include <string>

std::string vrml_escaped(std::string_view utf8) {
    std::string escaped;
    for (char c : utf8) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

namespace {
// The length of the valid UTF-8 sequence at `at` (1 to 4), or 0: overlong forms,
// surrogates and code points past U+10FFFF are not valid.
size_t utf8_sequence(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t first = byte(at);
    if (first < 0x80) return 1;
    size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
    if (length == 0 || first > 0xF4 || first == 0xC0 || first == 0xC1 || at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    uint8_t second = byte(at + 1);
    if (first == 0xE0 && second < 0xA0) return 0;  // overlong
    if (first == 0xED && second >= 0xA0) return 0; // a surrogate
    if (first == 0xF0 && second < 0x90) return 0;  // overlong
    if (first == 0xF4 && second >= 0x90) return 0; // past U+10FFFF
    return length;
}
} // namespace

std::string vrml_url_escaped(std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url;
    for (size_t at = 0; at < path.size();) {
        size_t length = utf8_sequence(path, at);
        char c = path[at];
        if (length == 0 || c == '%' || c == '#' || c == '?') {
            uint8_t b = static_cast<uint8_t>(c);
            url += '%';
            url += hex[b >> 4];
            url += hex[b & 15];
            ++at;
        } else {
            url.append(path.substr(at, length));
            at += length;
        }
    }
    return vrml_escaped(url);
}

rt_string* vrml_string_content(rt_string* text) {
    // The escapes are ASCII, so escaping before or after the change to UTF-8 is alike.
    std::string escaped = vrml_escaped(utf8_from_cp437(view_of(text)));
    if (text->temporary) string_release(text);
    return temporary_copy(escaped);
}

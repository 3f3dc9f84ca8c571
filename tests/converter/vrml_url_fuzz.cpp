// Fuzzes the url text made of file names: any bytes as a path. The text must be valid
// UTF-8 with no '#' or '?' and no '%' but as %XX, no '"' or '\' but escaped, and it
// must give the path back, byte for byte, once the escapes and the %XX are undone.
#include "converter/vrml_text.h"

#include <cstdlib>
#include <string>

namespace {
void check(bool promise) {
    if (!promise) std::abort();
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether the text is valid UTF-8, decoded by the rules of the standard.
bool valid_utf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (length == 0 || i + length > text.size()) return false;
        unsigned long code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path(reinterpret_cast<const char*>(data), size);
    std::string url = vrml_url_escaped(path);
    check(valid_utf8(url));
    std::string back;
    for (size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        check(c != '#' && c != '?');
        if (c == '\\') {
            check(i + 1 < url.size() && (url[i + 1] == '"' || url[i + 1] == '\\'));
            back += url[++i];
        } else if (c == '%') {
            check(i + 2 < url.size() && hex_value(url[i + 1]) >= 0 && hex_value(url[i + 2]) >= 0);
            back += static_cast<char>(hex_value(url[i + 1]) * 16 + hex_value(url[i + 2]));
            i += 2;
        } else {
            check(c != '"');
            back += c;
        }
    }
    check(back == path);
    return 0;
}

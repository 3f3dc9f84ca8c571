// Code page 437 tables: the upper half's code points, and the reverse search.
#include "runtime/charset/code_page.h"

namespace {
// Converts between code page 437 bytes and Unicode: values below 0x80 pass through unchanged both
// ways, and only the upper 128 bytes use this table, indexed by the byte less 0x80. Towards UTF-8,
// a byte is looked up and append_utf8 encodes the result. From UTF-8, next_code_point decodes one
// sequence and moves the position on, and the table is then searched for the code point. The
// functions that read UTF-8 share that walk and differ in how they treat a failed sequence. No
// state is kept between calls.
const uint16_t upper_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Three bytes are the longest form written, which is enough because the table's entries are 16-bit
// values. For example, 0x2591 becomes E2 96 91.
void append_utf8(std::string& out, uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// Decodes the UTF-8 sequence at `at` (advanced past it); -1 when it is malformed,
// overlong or a surrogate.
int64_t next_code_point(std::string_view text, size_t& at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    // The leads 0x80 to 0xC1 give -1: they are continuation bytes or could only start an overlong
    // pair. Leads from 0xF5 up come out as 2 here and are turned away by the next test.
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5 || at + static_cast<size_t>(extra) > text.size()) return -1;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes.
    uint32_t code_point = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i, ++at) {
        // The position stays on the offending byte, so the next call starts there: C3 41 gives one
        // failure and then the letter A. The lead is already consumed, so callers' loops still
        // advance.
        if ((byte(at) & 0xC0) != 0x80) return -1;
        code_point = (code_point << 6) | (byte(at) & 0x3F);
    }
    const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code_point < smallest[extra] || (code_point >= 0xD800 && code_point < 0xE000) ||
        code_point > 0x10FFFF)
        return -1;
    return code_point;
}
} // namespace

uint32_t cp437_to_unicode(uint8_t byte) {
    return byte < 0x80 ? byte : upper_half[byte - 0x80];
}

// The upper half is searched in order, and the index found gives the byte: 0x00E9 is at index 2,
// so the result is 0x82.
int cp437_from_unicode(uint32_t code_point) {
    if (code_point < 0x80) return static_cast<int>(code_point);
    for (int i = 0; i < 128; ++i)
        if (upper_half[i] == code_point) return 0x80 + i;
    return -1;
}

std::string utf8_from_cp437(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char byte : bytes) append_utf8(out, cp437_to_unicode(byte));
    return out;
}

bool cp437_from_utf8(std::string_view utf8, std::string& bytes) {
    bytes.clear();
    for (size_t at = 0; at < utf8.size();) {
        int64_t code_point = next_code_point(utf8, at);
        int byte = code_point < 0 ? -1 : cp437_from_unicode(static_cast<uint32_t>(code_point));
        if (byte < 0) return false;
        bytes += static_cast<char>(byte);
    }
    return true;
}

bool is_utf8(std::string_view text) {
    for (size_t at = 0; at < text.size();)
        if (next_code_point(text, at) < 0) return false;
    return true;
}

std::string cp437_shown_from_utf8(std::string_view utf8) {
    std::string bytes;
    for (size_t at = 0; at < utf8.size();) {
        int64_t code_point = next_code_point(utf8, at);
        int byte = code_point < 0 ? -1 : cp437_from_unicode(static_cast<uint32_t>(code_point));
        bytes += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return bytes;
}

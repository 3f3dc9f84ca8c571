// Image headers read for their size: the first picture's width and height in each
// format, by the layout of its header, every field checked against the bytes there.
#include "converter/image_measure.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
// The bytes of a header, read as little- or big-endian numbers; a field beyond the
// bytes read is missing.
struct header {
    std::string bytes;
    bool big_endian = false;

    bool has(size_t at, size_t count) const { return at + count <= bytes.size(); }
    uint64_t number(size_t at, size_t count) const {
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i) {
            uint64_t byte = static_cast<uint8_t>(bytes[at + i]);
            value |= big_endian ? byte << (8 * (count - 1 - i)) : byte << (8 * i);
        }
        return value;
    }
    std::optional<uint64_t> field(size_t at, size_t count) const {
        if (!has(at, count)) return std::nullopt;
        return number(at, count);
    }
};

std::optional<image_size> sized(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    return image_size{width, height};
}

// TIFF and BigTIFF: the width and length tags of the first directory.
std::optional<image_size> tiff_size(const image_bytes& read, int64_t file_size) {
    header h{read(0, 16)};
    if (!h.has(0, 8)) return std::nullopt;
    h.big_endian = h.bytes[0] == 'M';
    bool big = h.number(2, 2) == 43;
    uint64_t directory = big ? h.field(8, 8).value_or(0) : h.number(4, 4);
    if (directory < 8 || directory >= static_cast<uint64_t>(file_size)) return std::nullopt;
    size_t count_bytes = big ? 8 : 2, entry_bytes = big ? 20 : 12;
    header d{read(static_cast<int64_t>(directory), count_bytes), h.big_endian};
    std::optional<uint64_t> entries = d.field(0, count_bytes);
    // A directory of more entries than tags exist is no directory.
    if (!entries || *entries == 0 || *entries > 4096) return std::nullopt;
    d.bytes = read(static_cast<int64_t>(directory + count_bytes), *entries * entry_bytes);
    int64_t width = 0, height = 0;
    for (uint64_t i = 0; i < *entries; ++i) {
        size_t at = static_cast<size_t>(i) * entry_bytes;
        if (!d.has(at, entry_bytes)) return std::nullopt;
        uint64_t tag = d.number(at, 2), type = d.number(at + 2, 2);
        uint64_t count = d.number(at + 4, big ? 8 : 4);
        size_t value_at = at + (big ? 12 : 8);
        if ((tag != 256 && tag != 257) || count != 1) continue;
        // SHORT, LONG or (BigTIFF) LONG8, held in the entry itself.
        uint64_t value = type == 3           ? d.number(value_at, 2)
                         : type == 4         ? d.number(value_at, 4)
                         : type == 16 && big ? d.number(value_at, 8)
                                             : 0;
        if (value > (uint64_t(1) << 40)) return std::nullopt;
        (tag == 256 ? width : height) = static_cast<int64_t>(value);
    }
    return sized(width, height);
}

std::optional<image_size> bmp_size(const image_bytes& read) {
    header h{read(0, 26)};
    std::optional<uint64_t> info = h.field(14, 4);
    if (!info) return std::nullopt;
    if (*info == 12) { // OS/2 1.x: 16-bit sides
        if (!h.has(18, 4)) return std::nullopt;
        return sized(static_cast<int64_t>(h.number(18, 2)), static_cast<int64_t>(h.number(20, 2)));
    }
    if (*info < 16 || !h.has(18, 8)) return std::nullopt;
    int64_t width = static_cast<int32_t>(h.number(18, 4));
    int64_t height = static_cast<int32_t>(h.number(22, 4));
    return sized(width, height < 0 ? -height : height); // negative: rows from the top
}

// A file read from front to back in pieces, byte by byte.
struct forward_bytes {
    const image_bytes& read;
    int64_t piece_at = 0;
    std::string piece;

    std::optional<uint8_t> at(int64_t offset) {
        if (offset < piece_at || offset >= piece_at + static_cast<int64_t>(piece.size())) {
            piece_at = offset;
            piece = read(offset, 64 * 1024);
            if (piece.empty()) return std::nullopt;
        }
        return static_cast<uint8_t>(piece[static_cast<size_t>(offset - piece_at)]);
    }
};

// GIF: the first frame, the picture a decoder makes of the file's first image (the
// logical screen around it is a size on paper, which decoders do not fill).
std::optional<image_size> gif_size(const image_bytes& read, int64_t file_size) {
    header h{read(0, 13)};
    if (!h.has(0, 13)) return std::nullopt;
    uint64_t flags = h.number(10, 1);
    int64_t at = 13 + ((flags & 0x80) ? 3 * (int64_t(2) << (flags & 7)) : 0);
    // Extensions come before the first frame; each is a run of sized blocks.
    forward_bytes file{read, 0, {}};
    while (at < file_size) {
        std::optional<uint8_t> kind = file.at(at);
        if (kind == 0x2C) {
            header frame{read(at, 10)};
            if (!frame.has(0, 10)) return std::nullopt;
            return sized(static_cast<int64_t>(frame.number(5, 2)),
                         static_cast<int64_t>(frame.number(7, 2)));
        }
        if (kind != 0x21 || !file.at(at + 1)) return std::nullopt;
        at += 2;
        for (;;) {
            std::optional<uint8_t> size = file.at(at);
            if (!size) return std::nullopt;
            at += 1 + *size;
            if (*size == 0) break;
        }
    }
    return std::nullopt;
}

// PNM: "P1" to "P6" and then width and height as decimal words, with comments from
// '#' to the line's end between them; "P7" names them in header lines.
std::optional<image_size> pnm_size(const image_bytes& read) {
    std::string text = read(0, 4096);
    if (text.size() < 3) return std::nullopt;
    size_t at = 2;
    auto is_blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    auto next_word = [&]() -> std::string {
        for (;;) {
            while (at < text.size() && is_blank(text[at])) ++at;
            if (at < text.size() && text[at] == '#') {
                while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
                continue;
            }
            break;
        }
        size_t start = at;
        while (at < text.size() && !is_blank(text[at]) && text[at] != '#') ++at;
        return text.substr(start, at - start);
    };
    auto whole = [](const std::string& word) -> int64_t {
        if (word.empty() || word.size() > 10) return -1;
        int64_t value = 0;
        for (char c : word) {
            if (c < '0' || c > '9') return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (text[1] != '7') {
        int64_t width = whole(next_word()), height = whole(next_word());
        return sized(width, height);
    }
    int64_t width = -1, height = -1;
    for (std::string word; !(word = next_word()).empty() && word != "ENDHDR";) {
        if (word == "WIDTH") width = whole(next_word());
        if (word == "HEIGHT") height = whole(next_word());
    }
    return sized(width, height);
}

std::optional<image_size> psd_size(const image_bytes& read) {
    header h{read(0, 26), true};
    if (!h.has(0, 22)) return std::nullopt;
    return sized(static_cast<int64_t>(h.number(18, 4)), static_cast<int64_t>(h.number(14, 4)));
}

std::optional<image_size> sgi_size(const image_bytes& read) {
    header h{read(0, 12), true};
    if (!h.has(0, 10)) return std::nullopt;
    return sized(static_cast<int64_t>(h.number(6, 2)), static_cast<int64_t>(h.number(8, 2)));
}

std::optional<image_size> dds_size(const image_bytes& read) {
    header h{read(0, 20)};
    if (!h.has(0, 20)) return std::nullopt;
    return sized(static_cast<int64_t>(h.number(16, 4)), static_cast<int64_t>(h.number(12, 4)));
}

// WebP: the first chunk after the RIFF header is the lossy or lossless bitstream, or
// the extended header with the canvas size.
std::optional<image_size> webp_size(const image_bytes& read) {
    header h{read(0, 30)};
    if (!h.has(0, 20)) return std::nullopt;
    std::string_view chunk = std::string_view(h.bytes).substr(12, 4);
    if (chunk == "VP8 ") {
        if (!h.has(20, 10) || h.bytes.substr(23, 3) != "\x9D\x01\x2A") return std::nullopt;
        return sized(static_cast<int64_t>(h.number(26, 2) & 0x3FFF),
                     static_cast<int64_t>(h.number(28, 2) & 0x3FFF));
    }
    if (chunk == "VP8L") {
        if (!h.has(20, 5) || h.number(20, 1) != 0x2F) return std::nullopt;
        uint64_t bits = h.number(21, 4);
        return sized(static_cast<int64_t>(bits & 0x3FFF) + 1,
                     static_cast<int64_t>((bits >> 14) & 0x3FFF) + 1);
    }
    if (chunk == "VP8X") {
        if (!h.has(20, 10)) return std::nullopt;
        return sized(static_cast<int64_t>(h.number(24, 3)) + 1,
                     static_cast<int64_t>(h.number(27, 3)) + 1);
    }
    return std::nullopt;
}

std::optional<image_size> tga_size(const image_bytes& read) {
    header h{read(0, 18)};
    if (!h.has(0, 18)) return std::nullopt;
    uint64_t type = h.number(2, 1);
    bool known = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11 ||
                 type == 32 || type == 33;
    if (!known) return std::nullopt;
    return sized(static_cast<int64_t>(h.number(12, 2)), static_cast<int64_t>(h.number(14, 2)));
}

std::optional<image_size> pcx_size(const image_bytes& read) {
    header h{read(0, 12)};
    if (!h.has(0, 12)) return std::nullopt;
    int64_t width = static_cast<int64_t>(h.number(8, 2)) - static_cast<int64_t>(h.number(4, 2));
    int64_t height = static_cast<int64_t>(h.number(10, 2)) - static_cast<int64_t>(h.number(6, 2));
    return sized(width + 1, height + 1);
}
} // namespace

std::optional<image_size> measure_image(const char* format, const image_bytes& read,
                                        int64_t file_size) {
    auto is = [&](const char* name) { return std::strcmp(format, name) == 0; };
    if (is("TIFF")) return tiff_size(read, file_size);
    if (is("BMP")) return bmp_size(read);
    if (is("GIF")) return gif_size(read, file_size);
    if (is("PNM")) return pnm_size(read);
    if (is("PSD")) return psd_size(read);
    if (is("SGI")) return sgi_size(read);
    if (is("DDS")) return dds_size(read);
    if (is("WEBP")) return webp_size(read);
    if (is("TGA")) return tga_size(read);
    if (is("PCX")) return pcx_size(read);
    return std::nullopt;
}

std::string image_size_refusal(const image_size& size, const image_pixel_limits& limits) {
    std::string pixels = std::to_string(size.width) + "x" + std::to_string(size.height) + " px";
    if (size.width > limits.widest || size.height > limits.widest)
        return pixels + ", a side over " + std::to_string(limits.widest);
    if (size.width * size.height > limits.most_pixels) {
        // The limit as a square, when it is one: the size of texture it stands for.
        int64_t side = 1;
        while ((side + 1) * (side + 1) <= limits.most_pixels) ++side;
        std::string all = side * side == limits.most_pixels
                              ? std::to_string(side) + "x" + std::to_string(side)
                              : std::to_string(limits.most_pixels) + " px";
        return pixels + ", over " + all;
    }
    return "";
}

// The hostile image set: small encoders for each format (uncompressed where the
// format allows, RLE or LZW where it needs them), and the files made from them.
#include "tests/converter/hostile_images.h"

#include <cstdint>
#include <functional>

namespace {
using bytes = std::string;

void le(bytes& out, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out += static_cast<char>((value >> (8 * i)) & 255);
}

void be(bytes& out, uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 255);
}

// A literal's bytes, NUL bytes included.
template <size_t n>
bytes raw(const char (&text)[n]) {
    return bytes(text, n - 1);
}

bytes cut(const bytes& file, size_t keep) {
    return file.substr(0, std::min(keep, file.size()));
}

// Uncompressed TIFF of RGB, 8 bits a sample, one strip; `pages` directories, each
// pointing at the next, the first of `width` x `height`, the others of `later`.
bytes tiff(int width, int height, bool big_endian = false, int pages = 1, int later = 0) {
    bytes out = big_endian ? bytes("MM\0*", 4) : bytes("II*\0", 4);
    auto put = [&](uint64_t value, int count) {
        big_endian ? be(out, value, count) : le(out, value, count);
    };
    put(8, 4); // the first directory follows the header
    for (int page = 0; page < pages; ++page) {
        int w = page == 0 ? width : later, h = page == 0 ? height : later;
        uint64_t strip = static_cast<uint64_t>(w) * h * 3;
        constexpr int entries = 10;
        size_t directory_end = out.size() + 2 + entries * 12 + 4;
        size_t bits_at = directory_end, pixels_at = bits_at + 6;
        bool last = page + 1 == pages;
        if (page > 0) strip = 0;
        put(entries, 2);
        auto entry = [&](int tag, int type, uint64_t count, uint64_t value) {
            put(tag, 2);
            put(type, 2);
            put(count, 4);
            if (type == 3 && count == 1) {
                put(value, 2);
                put(0, 2);
            } else {
                put(value, 4);
            }
        };
        entry(256, 4, 1, w);
        entry(257, 4, 1, h);
        entry(258, 3, 3, bits_at);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, 2);
        entry(273, 4, 1, pixels_at);
        entry(277, 3, 1, 3);
        entry(278, 4, 1, h);
        entry(279, 4, 1, strip);
        entry(284, 3, 1, 1);
        put(last ? 0 : pixels_at + strip, 4);
        put(8, 2);
        put(8, 2);
        put(8, 2);
        // Only the first page has its pixels: a later one names a strip that is not
        // there, which no decoder of the first page reads.
        if (page > 0) continue;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                rgba p = hostile_pixel(x, y);
                out += static_cast<char>(p.r);
                out += static_cast<char>(p.g);
                out += static_cast<char>(p.b);
            }
    }
    return out;
}

// A TIFF header whose first directory lies at `directory`, of `entries` entries of
// width and height only.
bytes tiff_header_only(uint64_t directory, int width, int height) {
    bytes out("II*\0", 4);
    le(out, directory, 4);
    if (directory != 8) return out;
    le(out, 2, 2);
    for (int tag : {256, 257}) {
        le(out, tag, 2);
        le(out, 4, 2);
        le(out, 1, 4);
        le(out, tag == 256 ? width : height, 4);
    }
    le(out, 0, 4);
    return out;
}

// BMP of 24 bits, rows from the bottom, each padded to four bytes.
bytes bmp(int width, int height, int rows_written = -1) {
    size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    bytes out = "BM";
    le(out, 54 + row * height, 4);
    le(out, 0, 4);
    le(out, 54, 4);
    le(out, 40, 4);
    le(out, width, 4);
    le(out, height, 4);
    le(out, 1, 2);
    le(out, 24, 2);
    le(out, 0, 4);
    le(out, row * height, 4);
    le(out, 2835, 4);
    le(out, 2835, 4);
    le(out, 0, 4);
    le(out, 0, 4);
    if (rows_written < 0) rows_written = height;
    for (int y = height - 1; y >= height - rows_written; --y) {
        bytes line;
        for (int x = 0; x < width; ++x) {
            rgba p = hostile_pixel(x, y);
            line += static_cast<char>(p.b);
            line += static_cast<char>(p.g);
            line += static_cast<char>(p.r);
        }
        line.resize(row, '\0');
        out += line;
    }
    return out;
}

// GIF of `frames` frames with a palette of 256 grey levels, each pixel the grey of
// its red channel. LZW of 9-bit codes: every pixel a literal, the table cleared
// before it would need a tenth bit.
bytes gif(int width, int height, int frames = 1, int screen_width = -1, int screen_height = -1) {
    bytes out = "GIF89a";
    le(out, screen_width < 0 ? width : screen_width, 2);
    le(out, screen_height < 0 ? height : screen_height, 2);
    out += static_cast<char>(0xF7); // a global palette of 256 colours
    out += '\0';
    out += '\0';
    for (int i = 0; i < 256; ++i) out += bytes(3, static_cast<char>(i));
    bytes picture;
    {
        uint32_t buffer = 0;
        int bits = 0;
        auto code = [&](int value) {
            buffer |= static_cast<uint32_t>(value) << bits;
            bits += 9;
            while (bits >= 8) {
                picture += static_cast<char>(buffer & 255);
                buffer >>= 8;
                bits -= 8;
            }
        };
        int since_clear = 0;
        code(256);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (since_clear == 254) {
                    code(256);
                    since_clear = 0;
                }
                code(hostile_pixel(x, y).r);
                ++since_clear;
            }
        code(257);
        if (bits > 0) picture += static_cast<char>(buffer & 255);
    }
    for (int frame = 0; frame < frames; ++frame) {
        out += bytes("\x21\xF9\x04\x00\x01\x00\x00\x00", 8); // a delay of 1/100 s
        out += ',';
        le(out, 0, 2);
        le(out, 0, 2);
        le(out, width, 2);
        le(out, height, 2);
        out += '\0';
        out += static_cast<char>(8); // the LZW minimum code size
        for (size_t at = 0; at < picture.size(); at += 255) {
            bytes block = picture.substr(at, 255);
            out += static_cast<char>(block.size());
            out += block;
        }
        out += '\0';
    }
    out += ';';
    return out;
}

// A GIF whose first frame claims `width` x `height` and holds no pixels.
bytes gif_frame_only(int width, int height) {
    bytes out = gif(1, 1).substr(0, 13 + 768);
    out += ',';
    le(out, 0, 2);
    le(out, 0, 2);
    le(out, static_cast<uint64_t>(width), 2);
    le(out, static_cast<uint64_t>(height), 2);
    out += '\0';
    out += static_cast<char>(8);
    out += '\0';
    return out + ";";
}

bytes pnm(int width, int height, bool whole = true) {
    bytes out = "P6\n# made for a test\n" + std::to_string(width) + " " + std::to_string(height) +
                "\n255\n";
    if (!whole) return out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgba p = hostile_pixel(x, y);
            out += static_cast<char>(p.r);
            out += static_cast<char>(p.g);
            out += static_cast<char>(p.b);
        }
    return out;
}

// PSD (version 1, or 2 for PSB) of RGB, 8 bits, raw planes, no layers.
bytes psd(int64_t width, int64_t height, bool pixels = true, int version = 1) {
    bytes out = "8BPS";
    be(out, version, 2);
    out += bytes(6, '\0');
    be(out, 3, 2);
    be(out, static_cast<uint64_t>(height), 4);
    be(out, static_cast<uint64_t>(width), 4);
    be(out, 8, 2);
    be(out, 3, 2);                    // RGB
    be(out, 0, 4);                    // colour mode data
    be(out, 0, 4);                    // image resources
    be(out, 0, version == 2 ? 8 : 4); // layers
    be(out, 0, 2);                    // raw
    if (!pixels) return out;
    for (int channel = 0; channel < 3; ++channel)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                rgba p = hostile_pixel(x, y);
                out += static_cast<char>(channel == 0 ? p.r : channel == 1 ? p.g : p.b);
            }
    return out;
}

// SGI of RGB, verbatim, rows from the bottom, one plane after the other.
bytes sgi(int width, int height, bool pixels = true) {
    bytes out;
    be(out, 474, 2);
    out += '\0'; // verbatim
    out += '\1'; // a byte a sample
    be(out, 3, 2);
    be(out, width, 2);
    be(out, height, 2);
    be(out, 3, 2);
    be(out, 0, 4);
    be(out, 255, 4);
    out.resize(512, '\0');
    if (!pixels) return out;
    for (int channel = 0; channel < 3; ++channel)
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x) {
                rgba p = hostile_pixel(x, y);
                out += static_cast<char>(channel == 0 ? p.r : channel == 1 ? p.g : p.b);
            }
    return out;
}

// DDS of 32-bit BGRA, no mipmaps.
bytes dds(uint32_t width, uint32_t height, bool pixels = true) {
    bytes out = "DDS ";
    le(out, 124, 4);
    le(out, 0x100F, 4); // caps, height, width, pitch, pixel format
    le(out, height, 4);
    le(out, width, 4);
    le(out, width * 4, 4);
    le(out, 0, 4); // depth
    le(out, 0, 4); // mipmaps
    out += bytes(44, '\0');
    le(out, 32, 4);   // pixel format size
    le(out, 0x41, 4); // RGB with alpha
    le(out, 0, 4);
    le(out, 32, 4);
    le(out, 0x00FF0000, 4);
    le(out, 0x0000FF00, 4);
    le(out, 0x000000FF, 4);
    le(out, 0xFF000000, 4);
    le(out, 0x1000, 4); // a texture
    out += bytes(16, '\0');
    if (!pixels) return out;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            rgba p = hostile_pixel(static_cast<int>(x), static_cast<int>(y));
            out += static_cast<char>(p.b);
            out += static_cast<char>(p.g);
            out += static_cast<char>(p.r);
            out += static_cast<char>(p.a);
        }
    return out;
}

// Lossless WebP of one colour: every prefix code has a single symbol, so each pixel
// takes no bits at all. A few bytes then stand for any size up to 16384 x 16384.
bytes webp(int width, int height, uint8_t red) {
    bytes stream;
    uint64_t buffer = 0;
    int bits = 0;
    auto put = [&](uint64_t value, int count) {
        buffer |= value << bits;
        bits += count;
        while (bits >= 8) {
            stream += static_cast<char>(buffer & 255);
            buffer >>= 8;
            bits -= 8;
        }
    };
    put(0x2F, 8);
    put(static_cast<uint64_t>(width - 1), 14);
    put(static_cast<uint64_t>(height - 1), 14);
    put(0, 1); // no alpha used
    put(0, 3); // version
    put(0, 1); // no transform
    put(0, 1); // no colour cache
    put(0, 1); // one set of prefix codes
    // Green, red, blue, alpha, distance: a simple code of one 8-bit symbol each.
    for (uint8_t symbol : {uint8_t(0), red, uint8_t(0), uint8_t(255), uint8_t(0)}) {
        put(1, 1);
        put(0, 1);
        put(1, 1);
        put(symbol, 8);
    }
    if (bits > 0) put(0, 8 - bits);
    stream += bytes(8, '\0');
    bytes chunk = "VP8L";
    le(chunk, stream.size(), 4);
    chunk += stream;
    if (chunk.size() % 2) chunk += '\0';
    bytes out = "RIFF";
    le(out, 4 + chunk.size(), 4);
    return out + "WEBP" + chunk;
}

// TGA of 24 bits, rows from the top; RLE of runs along each row when `rle`.
bytes tga(int width, int height, bool rle = false, bool flat = false, bool pixels = true) {
    bytes out;
    out += '\0';
    out += '\0';
    out += static_cast<char>(rle ? 10 : 2);
    out += bytes(9, '\0');
    le(out, static_cast<uint64_t>(width), 2);
    le(out, static_cast<uint64_t>(height), 2);
    out += static_cast<char>(24);
    out += static_cast<char>(0x20); // the first row at the top
    for (int y = 0; pixels && y < height; ++y)
        for (int x = 0; x < width;) {
            rgba p = flat ? rgba{30, 200, 10, 255} : hostile_pixel(x, y);
            if (rle) {
                int run = flat ? std::min(128, width - x) : 1;
                out += static_cast<char>(0x80 | (run - 1));
                x += run;
            } else {
                ++x;
            }
            out += static_cast<char>(p.b);
            out += static_cast<char>(p.g);
            out += static_cast<char>(p.r);
        }
    return out;
}

// PCX of 24 bits (three planes of 8), RLE.
bytes pcx(int width, int height, bool pixels = true) {
    int row = (width + 1) / 2 * 2;
    bytes out;
    out += static_cast<char>(0x0A);
    out += static_cast<char>(5);
    out += static_cast<char>(1);
    out += static_cast<char>(8);
    le(out, 0, 2);
    le(out, 0, 2);
    le(out, static_cast<uint64_t>(width - 1), 2);
    le(out, static_cast<uint64_t>(height - 1), 2);
    le(out, 72, 2);
    le(out, 72, 2);
    out += bytes(48, '\0');
    out += '\0';
    out += static_cast<char>(3);
    le(out, static_cast<uint64_t>(row), 2);
    le(out, 1, 2);
    out += bytes(58, '\0');
    if (!pixels) return out;
    for (int y = 0; y < height; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < row; ++x) {
                rgba p = x < width ? hostile_pixel(x, y) : rgba{0, 0, 0, 0};
                uint8_t value = plane == 0 ? p.r : plane == 1 ? p.g : p.b;
                // A byte with its two top bits set must be a run of one.
                if (value >= 0xC0) out += static_cast<char>(0xC1);
                out += static_cast<char>(value);
            }
    return out;
}
} // namespace

rgba hostile_pixel(int x, int y) {
    return {static_cast<unsigned char>((x * 37 + y * 11) & 255),
            static_cast<unsigned char>((x * 5 + y * 29) & 255),
            static_cast<unsigned char>(((x ^ y) * 7) & 255), 255};
}

std::vector<hostile_image> hostile_image_set(bool large) {
    const int w = 24, h = 16;
    const char* converted = "converted";
    std::vector<hostile_image> set = {
        // Good images of each format.
        {"good.tif", tiff(w, h), converted},
        {"good_mm.tif", tiff(w, h, true), converted},
        {"good.bmp", bmp(w, h), converted},
        {"good.gif", gif(w, h), converted},
        {"good.ppm", pnm(w, h), converted},
        {"good.psd", psd(w, h), converted},
        {"good.sgi", sgi(w, h), converted},
        {"good.dds", dds(w, h), converted},
        {"good.webp", webp(w, h, 200), converted},
        {"good.tga", tga(w, h), converted},
        {"good_rle.tga", tga(w, h, true), converted},
        {"good.pcx", pcx(w, h), converted},
        {"good.jpg", raw("\xFF\xD8\xFF\xE0\0\x10JFIF\0") + bytes(40, 'j'), "as is"},
        {"good.png", bytes("\x89PNG\r\n\x1A\n", 8) + bytes(40, 'p'), "as is"},
        // Cut short in the header: no size can be read.
        {"cut_header.tif", cut(tiff(w, h), 12), "not a TIFF image"},
        {"cut_header.bmp", cut(bmp(w, h), 20), "not a BMP image"},
        {"cut_header.gif", cut(gif(w, h), 9), "not a GIF image"},
        {"cut_header.ppm", "P6\n# no size\n", "not a PNM image"},
        {"cut_header.psd", cut(psd(w, h), 16), "not a PSD image"},
        {"cut_header.sgi", cut(sgi(w, h), 7), "not a SGI image"},
        {"cut_header.dds", cut(dds(w, h), 14), "not a DDS image"},
        {"cut_header.webp", cut(webp(w, h, 1), 18), "not a WebP image"},
        {"cut_header.tga", cut(tga(w, h), 10), "not a TGA image"},
        {"cut_header.pcx", cut(pcx(w, h), 6), "not a PCX image"},
        {"cut.jpg", "\xFF\xD8\xFF", "as is"},
        {"cut.png", "\x89PNG\r\n\x1A\n", "as is"},
        // Cut short in the pixels: the decoder keeps what it read or refuses.
        {"cut_pixels.tif", cut(tiff(w, h), 200), "either"},
        {"cut_pixels.bmp", bmp(w, h, h / 2), "either"},
        {"cut_pixels.gif", cut(gif(w, h), 900), "either"},
        {"cut_pixels.ppm", cut(pnm(w, h), 300), "either"},
        {"cut_pixels.psd", cut(psd(w, h), 600), "either"},
        {"cut_pixels.sgi", cut(sgi(w, h), 800), "either"},
        {"cut_pixels.dds", cut(dds(w, h), 700), "either"},
        {"cut_pixels.webp", cut(webp(w, h, 1), 26), "either"},
        {"cut_pixels.tga", cut(tga(w, h), 300), "either"},
        {"cut_pixels.pcx", cut(pcx(w, h), 400), "either"},
        // Headers that ask for more than any texture: refused before decoding.
        {"bomb.tif", tiff_header_only(8, 65535, 65535), "65535x65535 px, a side over 16000"},
        {"bomb_area.tif", tiff_header_only(8, 12000, 12000), "12000x12000 px, over 8192x8192"},
        {"bomb.bmp", cut(bmp(30000, 30000, 0), 54), "30000x30000 px, a side over 16000"},
        {"bomb_tall.bmp", cut(bmp(2, 400000, 0), 54), "2x400000 px, a side over 16000"},
        {"bomb.gif", gif_frame_only(65535, 65535), "65535x65535 px, a side over 16000"},
        // A logical screen far larger than its frame, which is all a decoder makes.
        {"screen.gif", gif(w, h, 1, 65535, 65535), converted},
        {"bomb.ppm", pnm(100000, 100000, false), "100000x100000 px, a side over 16000"},
        {"bomb.psd", psd(300000, 300000, false, 2), "300000x300000 px, a side over 16000"},
        {"bomb.sgi", sgi(65535, 65535, false), "65535x65535 px, a side over 16000"},
        {"bomb.dds", dds(65536, 65536, false), "65536x65536 px, a side over 16000"},
        {"bomb.webp", webp(16383, 16383, 9), "16383x16383 px, a side over 16000"},
        {"bomb_area.webp", webp(12000, 9000, 9), "12000x9000 px, over 8192x8192"},
        {"bomb.tga", tga(65535, 65535, false, false, false), "65535x65535 px, a side over 16000"},
        {"bomb.pcx", pcx(60000, 8, false), "60000x8 px, a side over 16000"},
        // Directories that lead nowhere.
        {"loop.tif", tiff_header_only(4, 8, 8), "not a TIFF image"},
        {"far.tif", tiff_header_only(1u << 30, 8, 8), "not a TIFF image"},
        // Signatures of one format on bytes of another, and bodies that other coders
        // would run (drawing commands, a script): the format is told by the
        // signature or the extension, and nothing else runs.
        {"gif.bmp", "BM" + gif(w, h).substr(2), "refused"},
        {"drawing.tga", "push graphic-context\nviewbox 0 0 8 8\nimage over 0,0 0,0 'ephemeral:x'\n",
         "not a TGA image"},
        {"script.tga", "%!PS\n/x { } def showpage\n", "not a TGA image"},
        {"svg.pcx", "\x0A<svg xmlns='http://www.w3.org/2000/svg'/>", "either"},
        {"text.tif", raw("II*\0 this is text, not a directory"), "not a TIFF image"},
        {"not_an_image.bmp", "BQ not a bitmap", "not an image it converts"},
        // Later pictures are never decoded: a small first page before a huge one.
        {"pages.tif", tiff(w, h, false, 2, 30000), converted},
    };
    if (large) {
        // The largest picture allowed, in a few megabytes of RLE.
        set.push_back({"flat_8192.tga", tga(8192, 8192, true, true), converted});
        // The largest lossless WebP allowed: its decoder works on the whole picture.
        set.push_back({"flat_8192.webp", webp(8192, 8192, 77), converted});
        // 2,000 frames, of which only the first is decoded.
        set.push_back({"frames.gif", gif(64, 64, 2000), converted});
        // Wide and flat within the limits.
        set.push_back({"wide.tga", tga(16000, 4096, true, true), converted});
    }
    return set;
}

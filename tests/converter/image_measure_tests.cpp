// Image sizes told by headers alone, for every format converted, as tables; and PNG
// files as the helper writes them: the pixels given, the same bytes every time, no
// chunk but the picture's.
#include "converter/image_measure.h"
#include "converter/png_encoding.h"
#include "tests/converter/hostile_images.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {
// The function returned holds its own copy of the file, so a temporary may be passed. A read that
// starts at or past the end gives nothing, and this is checked first because substr throws when
// its position lies beyond the size. A read that crosses the end gives the bytes left.
image_bytes reader(const std::string& file) {
    return [file](int64_t offset, size_t count) -> std::string {
        if (offset < 0 || static_cast<size_t>(offset) >= file.size()) return "";
        return file.substr(static_cast<size_t>(offset), count);
    };
}

std::optional<image_size> measured(const char* format, const std::string& file) {
    return measure_image(format, reader(file), static_cast<int64_t>(file.size()));
}

// Low byte first. `count` may be above 8: the bytes after the eighth are 0, which lets le(0, 12)
// pad a header, and the test of `i` keeps the shift below the 64 bits of the value.
std::string le(uint64_t value, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 255 : 0);
    return out;
}

// High byte first: be(300, 2) gives 01 2C. Here `count` must not pass 8, since a shift by 64 bits
// or more is undefined.
std::string be(uint64_t value, int count) {
    std::string out;
    for (int i = count - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 255);
    return out;
}

// The format of a name in the set, as the converter tells it.
const char* format_of(const std::string& name) {
    // For a name without a dot, rfind gives npos, and adding 1 wraps to 0, so the whole name is
    // compared.
    std::string extension = name.substr(name.rfind('.') + 1);
    if (extension == "tif") return "TIFF";
    if (extension == "bmp") return "BMP";
    if (extension == "gif") return "GIF";
    if (extension == "ppm") return "PNM";
    if (extension == "psd") return "PSD";
    if (extension == "sgi") return "SGI";
    if (extension == "dds") return "DDS";
    if (extension == "webp") return "WEBP";
    if (extension == "tga") return "TGA";
    if (extension == "pcx") return "PCX";
    return "";
}

// Every good image of the set measures as what it holds; every header cut short,
// or whose first directory leads nowhere, measures as nothing.
TEST(image_measure, the_hostile_set) {
    for (const hostile_image& image : hostile_image_set(false)) {
        const char* format = format_of(image.name);
        if (!*format) continue;
        SCOPED_TRACE(image.name);
        std::optional<image_size> size = measured(format, image.bytes);
        // The order of the cases matters: the name decides first, then the outcome, then the name
        // again. An image that fits none is still measured, but nothing is expected of its size.
        if (image.name.rfind("good", 0) == 0 || image.name == "pages.tif") {
            ASSERT_TRUE(size);
            EXPECT_EQ(*size, (image_size{24, 16}));
        } else if (image.outcome.rfind("not a ", 0) == 0) {
            EXPECT_FALSE(size);
        } else if (image.name.rfind("bomb", 0) == 0) {
            ASSERT_TRUE(size);
            EXPECT_EQ(image_size_refusal(*size, {}) + "", image.outcome);
        }
    }
}

// Header forms the set does not make.
TEST(image_measure, header_forms) {
    // The header takes 16 bytes and the directory starts there: a count of 8 bytes, then entries
    // of 20 (tag, type, count, value). Tag 256 is the width as type 16 (LONG8), tag 257 the height
    // as type 4 (LONG).
    std::string big_tiff = "II+" + std::string(1, '\0') + le(8, 2) + le(0, 2) + le(16, 8) +
                           le(2, 8) + le(256, 2) + le(16, 2) + le(1, 8) + le(70000, 8) +
                           le(257, 2) + le(4, 2) + le(1, 8) + le(9, 8) + le(0, 8);
    // Entries take 12 bytes here. A SHORT fills only the first two bytes of its 4-byte value
    // field, so zeros follow it; read as one 32-bit number, 300 would come out as 19660800.
    std::string short_tiff = "MM" + be(42, 2) + be(8, 4) + be(2, 2) + be(256, 2) + be(3, 2) +
                             be(1, 4) + be(300, 2) + be(0, 2) + be(257, 2) + be(3, 2) + be(1, 4) +
                             be(200, 2) + be(0, 2) + be(0, 4);
    // A header size of 12 marks the old form, whose sides are 16-bit numbers; the 40 of the next
    // bitmap marks sides of 32 bits.
    std::string os2_bmp = "BM" + le(0, 12) + le(12, 4) + le(640, 2) + le(480, 2) + le(1, 2);
    // A negative height means that the top row comes first. -50 is stored as CE FF FF FF, and the
    // size told must be 50.
    std::string top_down_bmp = "BM" + le(0, 12) + le(40, 4) + le(100, 4) + le(-50 & 0xFFFFFFFF, 4);
    // The sides take the low 14 bits of their fields and the scale the upper two: 1920 | 0x4000 is
    // 0x4780, which must still read as 1920.
    std::string vp8 = "RIFF" + le(30, 4) + "WEBPVP8 " + le(10, 4) + std::string("\0\0\0", 3) +
                      "\x9D\x01\x2A" + le(1920 | 0x4000, 2) + le(1080, 2);
    // This form stores each side less one, in 24 bits: 4095 stands for 4096.
    std::string vp8x =
        "RIFF" + le(30, 4) + "WEBPVP8X" + le(10, 4) + le(0, 4) + le(4095, 3) + le(2047, 3);
    std::string p7 = "P7\nWIDTH 33\n# a comment\nHEIGHT 44\nDEPTH 4\nMAXVAL 255\nENDHDR\n";
    std::string pgm = "P5 #comment\n  7\t\n#x 9\n9 255\n";
    // A GIF with an extension before its frame, which lies beyond the screen: the frame
    // is the picture.
    std::string gif = "GIF89a" + le(10, 2) + le(10, 2) + std::string("\0\0\0", 3) +
                      std::string("\x21\xFE\x03"
                                  "abc",
                                  6) +
                      std::string(1, '\0') + "," + le(5, 2) + le(6, 2) + le(20, 2) + le(30, 2) +
                      std::string(1, '\0');
    // The height comes before the width in this header, so 250000 is the height and 3 the width.
    std::string psb = "8BPS" + be(2, 2) + std::string(6, '\0') + be(3, 2) + be(250000, 4) +
                      be(3, 4) + be(8, 2) + be(3, 2);
    struct row {
        const char* label;
        const char* format;
        std::string file;
        std::optional<image_size> size;
    };
    // Some files are cut from those above. The TIFF without a length keeps 44 bytes, its header,
    // count and first entry, while its count still says two. The GIF without a frame keeps 20
    // bytes, up to the end of its extension. The PCX runs from column 10 to column 5, a width of
    // -4.
    const row rows[] = {
        {"BigTIFF, LONG8 width", "TIFF", big_tiff, image_size{70000, 9}},
        {"big-endian TIFF, SHORT sides", "TIFF", short_tiff, image_size{300, 200}},
        {"TIFF without a length", "TIFF", big_tiff.substr(0, 16 + 8 + 20) + le(0, 8), std::nullopt},
        {"OS/2 bitmap", "BMP", os2_bmp, image_size{640, 480}},
        {"bitmap from the top", "BMP", top_down_bmp, image_size{100, 50}},
        {"lossy WebP, scale bits set", "WEBP", vp8, image_size{1920, 1080}},
        {"extended WebP", "WEBP", vp8x, image_size{4096, 2048}},
        {"WebP of another chunk", "WEBP", "RIFF" + le(30, 4) + "WEBPALPH" + le(10, 4) + le(0, 10),
         std::nullopt},
        {"PAM", "PNM", p7, image_size{33, 44}},
        {"PGM with comments", "PNM", pgm, image_size{7, 9}},
        {"PNM of a side of 0", "PNM", "P6 0 9 255\n", std::nullopt},
        {"PNM of a number too long", "PNM", "P6 123456789012 9 255\n", std::nullopt},
        {"GIF frame beyond the screen", "GIF", gif, image_size{20, 30}},
        {"GIF without a frame", "GIF", gif.substr(0, 20) + ";", std::nullopt},
        {"PSB", "PSD", psb, image_size{3, 250000}},
        {"PCX of a negative width", "PCX",
         "\x0A\x05\x01\x08" + le(10, 2) + le(0, 2) + le(5, 2) + le(9, 2), std::nullopt},
        {"TGA of an unknown type", "TGA",
         std::string("\0\0\x07", 3) + std::string(9, '\0') + le(8, 2) + le(8, 2) + "\x18\x20",
         std::nullopt},
        {"an unknown format", "XYZ", "anything at all", std::nullopt},
    };
    for (const row& r : rows) EXPECT_EQ(measured(r.format, r.file), r.size) << r.label;
}

TEST(image_measure, refusals_name_the_limit) {
    // The default limits are inclusive: 16000 for a side, and 8192 x 8192 = 67108864 pixels in
    // all. 16000 x 4096 is 65536000 and passes, while 16001 x 1 is refused for its side alone. A
    // pixel limit that is a square is told as its sides, another, such as 999999, as a plain
    // count.
    image_pixel_limits limits;
    EXPECT_EQ(image_size_refusal({16000, 4096}, limits), "");
    EXPECT_EQ(image_size_refusal({8192, 8192}, limits), "");
    EXPECT_EQ(image_size_refusal({16001, 1}, limits), "16001x1 px, a side over 16000");
    EXPECT_EQ(image_size_refusal({1, 16001}, limits), "1x16001 px, a side over 16000");
    EXPECT_EQ(image_size_refusal({8193, 8192}, limits), "8193x8192 px, over 8192x8192");
    EXPECT_EQ(image_size_refusal({1000, 1001}, {4000, 1000000}), "1000x1001 px, over 1000x1000");
    EXPECT_EQ(image_size_refusal({1000, 1001}, {4000, 999999}), "1000x1001 px, over 999999 px");
}

// Runs the encoder in its required order: begin, one call per row, end. EXPECT is used as ASSERT
// needs a function that returns void.
std::string encoded(uint32_t width, uint32_t height, int channels, int depth,
                    const std::function<uint8_t(uint32_t, uint32_t, int)>& sample) {
    std::string file;
    png_encoder encoder;
    EXPECT_TRUE(png_begin(
        encoder,
        [&](std::string_view bytes) {
            file.append(bytes);
            return true;
        },
        width, height, channels, depth));
    size_t bytes = static_cast<size_t>(depth / 8);
    // Samples lie packed, without padding: 37 pixels of 4 channels at 16 bits make 296 bytes. At
    // 16 bits both bytes of a sample get the same value, so their order cannot show here.
    std::vector<uint8_t> row(width * channels * bytes);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                for (size_t b = 0; b < bytes; ++b)
                    row[(x * channels + c) * bytes + b] = sample(x, y, c);
        EXPECT_TRUE(png_row(encoder, row.data()));
    }
    EXPECT_TRUE(png_end(encoder));
    return file;
}

// The pixels of a PNG as 16-bit RGBA, high byte first, through ImageMagick's reader.
std::string decoded(const std::string& png) {
    // An array and not a pointer to a literal, because mkstemp writes the name it chose over the
    // X's.
    char name[] = "/tmp/quillform-png-XXXXXX";
    int handle = mkstemp(name);
    // On failure the empty text fails the caller's check of the pixel count.
    if (handle < 0) return "";
    bool written = write(handle, png.data(), png.size()) == static_cast<ssize_t>(png.size());
    close(handle);
    std::string pixels;
    if (written)
        if (std::FILE* pipe =
                popen(("convert 'png:" + std::string(name) + "' -depth 16 rgba:-").c_str(), "r")) {
            char buffer[65536];
            // The count read is passed on, as pixels may hold zero bytes that would end a C
            // string.
            for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                pixels.append(buffer, got);
            pclose(pipe);
        }
    unlink(name);
    return pixels;
}

// Photograph-like rows, flat rows and random ones, in every form the helper writes;
// each reads back as given, and two encodings are the same bytes.
TEST(png_encoding, pixels_read_back_as_given) {
    struct row {
        int channels, depth;
    };
    for (row r : {row{3, 8}, row{4, 8}, row{3, 16}, row{4, 16}}) {
        SCOPED_TRACE(std::to_string(r.channels) + " channels of " + std::to_string(r.depth));
        // Captures nothing that changes, so both encodings get equal samples. The random part
        // relies on unsigned arithmetic wrapping round.
        auto sample = [&](uint32_t x, uint32_t y, int c) -> uint8_t {
            if (y < 10) return static_cast<uint8_t>(x * (c + 1) + y); // gradients
            if (y < 20) return static_cast<uint8_t>(40 * c);          // flat
            return static_cast<uint8_t>((x * 2654435761u + y * 40503u + c * 977u) >> 13);
        };
        std::string png = encoded(37, 30, r.channels, r.depth, sample);
        EXPECT_EQ(png, encoded(37, 30, r.channels, r.depth, sample));
        std::string pixels = decoded(png);
        // Must stop the test when it fails, since the loops below index `pixels` up to this size,
        // 8880 bytes.
        ASSERT_EQ(pixels.size(), 37u * 30 * 4 * 2);
        // Counted, so that a broken encoder gives one message and not up to 4440.
        int wrong = 0;
        for (uint32_t y = 0; y < 30; ++y)
            for (uint32_t x = 0; x < 37; ++x)
                for (int c = 0; c < 4; ++c) {
                    // Two bytes per channel and four channels per pixel: channel 2 of pixel (1, 1)
                    // stands at ((37 + 1) * 4 + 2) * 2 = 308.
                    size_t at = ((y * 37 + x) * 4 + c) * 2;
                    unsigned got = (uint8_t(pixels[at]) << 8) | uint8_t(pixels[at + 1]);
                    unsigned want = c < r.channels ? sample(x, y, c) : 255;
                    // An 8-bit sample widens to 16 bits by repeating its byte, which is a product
                    // with 257: 40 becomes 10280, or 0x2828. An alpha that was not given must read
                    // as 65535, opaque.
                    want = r.depth == 16 || c >= r.channels ? (want << 8) | want : want * 257;
                    wrong += got != want;
                }
        EXPECT_EQ(wrong, 0);
        // Nothing but the header, the picture and the end: no time, no text.
        std::vector<std::string> chunks;
        // Starts after the 8-byte signature. A chunk is its length, type, data and checksum, so
        // the next lies 12 bytes plus the length further: an IHDR of 13 bytes at 8 leads to 33.
        for (size_t at = 8; at + 8 <= png.size();) {
            uint32_t length = (uint8_t(png[at]) << 24) | (uint8_t(png[at + 1]) << 16) |
                              (uint8_t(png[at + 2]) << 8) | uint8_t(png[at + 3]);
            chunks.push_back(png.substr(at + 4, 4));
            at += 12 + length;
        }
        // Guards front() and back(), which are undefined on an empty list.
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front(), "IHDR");
        EXPECT_EQ(chunks.back(), "IEND");
        for (size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "IDAT");
    }
}

TEST(png_encoding, refuses_what_is_no_png) {
    png_encoder encoder;
    auto sink = [](std::string_view) { return true; };
    EXPECT_FALSE(png_begin(encoder, sink, 0, 5, 3, 8));
    EXPECT_FALSE(png_begin(encoder, sink, 5, 5, 2, 8));
    EXPECT_FALSE(png_begin(encoder, sink, 5, 5, 3, 4));
    // The encoder that refused three times must still begin properly here.
    ASSERT_TRUE(png_begin(encoder, sink, 2, 2, 3, 8));
    uint8_t row[6] = {};
    EXPECT_TRUE(png_row(encoder, row));
    // An early end must leave the encoder usable: the missing row is taken afterwards, and the end
    // then succeeds. The surplus row, too, is refused without spoiling the end.
    EXPECT_FALSE(png_end(encoder)); // a row is missing
    EXPECT_TRUE(png_row(encoder, row));
    EXPECT_FALSE(png_row(encoder, row)); // one too many
    EXPECT_TRUE(png_end(encoder));
    // A sink that refuses makes the encoder fail.
    png_encoder refused;
    // The form asked for is a valid one, so only the sink can cause the failure, and it must show
    // in png_begin itself, before any row.
    EXPECT_FALSE(png_begin(
        refused, [](std::string_view) { return false; }, 2, 2, 3, 8));
}
} // namespace

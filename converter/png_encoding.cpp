// PNG encoding with zlib: each row takes the filter that makes its bytes smallest in
// absolute value (the usual rule, which compresses photographs and flat colours
// alike), and the compressed rows go out in IDAT chunks of up to 256 KiB.
#include "converter/png_encoding.h"

#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

// Rows come in top to bottom and leave as one zlib stream cut into chunks, with this state carried
// between the calls. png_begin sends the signature and header and opens the stream; each png_row
// filters its samples five ways against the row before and compresses one result; png_end drains
// the stream and closes the file. The order is png_begin, then exactly `height` rows, then
// png_end.
struct png_state {
    png_sink sink;
    z_stream stream{};
    bool deflating = false;
    uint32_t width = 0, height = 0, rows = 0;
    size_t row_bytes = 0, pixel_bytes = 0;
    std::vector<uint8_t> previous, filtered[5];
    std::string chunk; // compressed bytes waiting for their IDAT chunk

    // deflateEnd runs only after deflateInit succeeded, so an encoder dropped midway or after a
    // failed start still releases what zlib holds.
    ~png_state() {
        if (deflating) deflateEnd(&stream);
    }
};

// Defined here because unique_ptr needs the complete png_state to delete it, and the header only
// declares that type.
png_encoder::png_encoder() = default;
png_encoder::~png_encoder() = default;

namespace {
constexpr size_t idat_bytes = 256 * 1024;

// High byte first, as PNG stores its numbers: 258 becomes 00 00 01 02.
void put_number(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 255);
}

// The length counts the data alone, while the CRC covers the type and the data. `type` must be
// four characters.
bool put_chunk(png_state& s, const char* type, std::string_view data) {
    std::string out;
    put_number(out, static_cast<uint32_t>(data.size()));
    out += type;
    out += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    put_number(out, static_cast<uint32_t>(crc));
    return s.sink(out);
}

// Picks the neighbour nearest to a + b - c. Ties go to a, then b, then c, and a decoder breaks
// them the same way. With a = 10, b = 20, c = 15, p is 15 and c wins at distance 0.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Feeds `bytes` to the compressor (finishing the stream when `last`) and sends what
// comes out in chunks of idat_bytes.
bool compress(png_state& s, const uint8_t* bytes, size_t count, bool last) {
    s.stream.next_in = const_cast<Bytef*>(bytes);
    s.stream.avail_in = static_cast<uInt>(count);
    uint8_t out[64 * 1024];
    for (;;) {
        s.stream.next_out = out;
        s.stream.avail_out = sizeof out;
        int result = deflate(&s.stream, last ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR is let through: it only means that no progress was possible, as when the
        // call before used up the input and exactly filled `out`.
        if (result == Z_STREAM_ERROR) return false;
        s.chunk.append(reinterpret_cast<const char*>(out), sizeof out - s.stream.avail_out);
        while (s.chunk.size() >= idat_bytes) {
            if (!put_chunk(s, "IDAT", std::string_view(s.chunk).substr(0, idat_bytes)))
                return false;
            s.chunk.erase(0, idat_bytes);
        }
        // A full `out` may leave compressed bytes inside zlib, so used-up input alone does not end
        // the loop.
        if (last ? result == Z_STREAM_END : s.stream.avail_in == 0 && s.stream.avail_out != 0)
            break;
    }
    // Until the last call a remainder below idat_bytes stays in `chunk`, so chunk borders need not
    // fall on row ends.
    if (last && !s.chunk.empty()) {
        if (!put_chunk(s, "IDAT", s.chunk)) return false;
        s.chunk.clear();
    }
    return true;
}
} // namespace

bool png_begin(png_encoder& encoder, png_sink sink, uint32_t width, uint32_t height, int channels,
               int depth) {
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        (channels != 3 && channels != 4) || (depth != 8 && depth != 16))
        return false;
    encoder.state = std::make_unique<png_state>();
    png_state& s = *encoder.state;
    s.sink = std::move(sink);
    s.width = width;
    s.height = height;
    s.pixel_bytes = static_cast<size_t>(channels * depth / 8);
    s.row_bytes = s.pixel_bytes * width;
    // The first row has none above it, and the filters then count that row as zeros.
    s.previous.assign(s.row_bytes, 0);
    for (std::vector<uint8_t>& row : s.filtered) row.resize(s.row_bytes + 1);
    if (deflateInit(&s.stream, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    s.deflating = true;
    std::string ihdr;
    put_number(ihdr, width);
    put_number(ihdr, height);
    ihdr += static_cast<char>(depth);
    ihdr += static_cast<char>(channels == 4 ? 6 : 2); // colour type: RGBA or RGB
    ihdr += std::string(3, '\0');                     // deflate, adaptive filters, no interlace
    return s.sink("\x89PNG\r\n\x1A\n") && put_chunk(s, "IHDR", ihdr);
}

namespace {
// The row's bytes under filter `type` into out[1...], out[0] the type; returns the
// sum of their absolute values as signed bytes.
template <int type>
uint64_t filter_row(const uint8_t* row, const uint8_t* up, size_t count, size_t gap, uint8_t* out) {
    out[0] = static_cast<uint8_t>(type);
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        // Left neighbours are a whole pixel back, so each sample byte is predicted from the same
        // byte of its neighbour; left of the row they count as 0.
        int a = i >= gap ? row[i - gap] : 0, b = up[i], c = i >= gap ? up[i - gap] : 0;
        int predicted = type == 0   ? 0
                        : type == 1 ? a
                        : type == 2 ? b
                        : type == 3 ? (a + b) / 2
                                    : paeth(a, b, c);
        // The difference wraps modulo 256: 5 predicted as 10 gives 251, which adds 5 to the sum.
        uint8_t value = static_cast<uint8_t>(row[i] - predicted);
        out[i + 1] = value;
        sum += value < 128 ? value : 256 - value;
    }
    return sum;
}
} // namespace

bool png_row(png_encoder& encoder, const uint8_t* samples) {
    png_state& s = *encoder.state;
    if (s.rows >= s.height) return false;
    const uint8_t* up = s.previous.data();
    size_t n = s.row_bytes, gap = s.pixel_bytes;
    uint64_t sums[5] = {
        filter_row<0>(samples, up, n, gap, s.filtered[0].data()),
        filter_row<1>(samples, up, n, gap, s.filtered[1].data()),
        filter_row<2>(samples, up, n, gap, s.filtered[2].data()),
        filter_row<3>(samples, up, n, gap, s.filtered[3].data()),
        filter_row<4>(samples, up, n, gap, s.filtered[4].data()),
    };
    int best = 0;
    for (int type = 1; type < 5; ++type)
        if (sums[type] < sums[best]) best = type;
    // The unfiltered samples are kept, since the next row is predicted from them.
    s.previous.assign(samples, samples + n);
    ++s.rows;
    return compress(s, s.filtered[best].data(), n + 1, false);
}

bool png_end(png_encoder& encoder) {
    png_state& s = *encoder.state;
    if (s.rows != s.height) return false;
    return compress(s, nullptr, 0, true) && put_chunk(s, "IEND", "");
}

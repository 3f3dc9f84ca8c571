// The generated models of the conversion benchmark (tests/bench/floor_bench.sh), written
// with integer arithmetic only, so that every run on every machine writes the same bytes.
// Every model uses CR LF line ends and v/vt corners (the big one v/vt/vn):
//   triangle        one textured triangle
//   grid            1000 x 1000 cells of two triangles: 2,000,000 triangles, the grid of
//                   tests/converter/conversion_bench byte for byte
//   quads           the same cells as 1,000,000 quadrilaterals
//   octagons        500 x 500 octagons of their own eight points; every second one has
//                   its first corner pulled in, so that it is concave there
//   materials-100   the grid with "mtllib model.mtl" and a usemtl before every 100th face
//   materials-1     the same with a usemtl before every face
//   library         the MTL library of those two: 1,000 colour materials m0 to m999
//   big             4600 x 4600 cells of two triangles with a normal at every point:
//                   21,169,201 points (past 2^24) and 42,320,000 triangles in
//                   4,890,328,661 bytes (past 2^32)
// It prints the counts of what it wrote.
// Usage: bench_models KIND OUT
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {
constexpr size_t block_size = 1 << 20;

struct counts {
    int64_t points = 0, texture_points = 0, normals = 0, faces = 0, materials = 0;
};

// Buffered output that stops the program on a failed write.
struct block_writer {
    std::FILE* file;
    std::string buffer;
    int64_t written = 0;
    explicit block_writer(std::FILE* out) : file(out) { buffer.reserve(block_size + 256); }
    void put(std::string_view text) {
        buffer += text;
        if (buffer.size() >= block_size) flush();
    }
    void flush() {
        if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
            std::perror("bench_models: write");
            std::exit(1);
        }
        written += static_cast<int64_t>(buffer.size());
        buffer.clear();
    }
    void put_int(int64_t value) {
        char text[24];
        put({text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)});
    }
    // `value` / 10^decimals with all its decimals, value >= 0.
    void put_fixed(int64_t value, int decimals) {
        int64_t scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        put_int(value / scale);
        char text[24];
        std::snprintf(text, sizeof text, ".%0*lld", decimals,
                      static_cast<long long>(value % scale));
        put(text);
    }
};

struct grid_form {
    int columns = 1000, rows = 1000;
    bool quads = false;
    bool normals = false;
    int faces_per_material = 0; // 0: no materials
};

constexpr int library_materials = 1000;

// One corner: "v/vt" or "v/vt/vn", all three the same index.
void put_corner(block_writer& out, int64_t index, bool normals, const char* after) {
    out.put_int(index);
    out.put("/");
    out.put_int(index);
    if (normals) {
        out.put("/");
        out.put_int(index);
    }
    out.put(after);
}

void write_grid(block_writer& out, const grid_form& form, counts& written) {
    if (form.faces_per_material > 0) out.put("mtllib model.mtl\r\n");
    for (int64_t y = 0; y <= form.rows; ++y)
        for (int64_t x = 0; x <= form.columns; ++x) {
            out.put("v ");
            out.put_fixed(x * 1000, 4);
            out.put(" ");
            out.put_fixed(y * 1000, 4);
            out.put(" 0.25\r\n");
            ++written.points;
        }
    for (int64_t y = 0; y <= form.rows; ++y)
        for (int64_t x = 0; x <= form.columns; ++x) {
            out.put("vt ");
            out.put_fixed(x * 1000000 / form.columns, 6);
            out.put(" ");
            out.put_fixed(y * 1000000 / form.rows, 6);
            out.put("\r\n");
            ++written.texture_points;
        }
    if (form.normals)
        for (int64_t i = 0; i < written.points; ++i) {
            out.put("vn 0.0000 0.0000 1.0000\r\n");
            ++written.normals;
        }
    auto face_start = [&]() {
        if (form.faces_per_material > 0 && written.faces % form.faces_per_material == 0) {
            out.put("usemtl m");
            out.put_int(written.faces / form.faces_per_material % library_materials);
            out.put("\r\n");
            ++written.materials;
        }
        out.put("f ");
        ++written.faces;
    };
    for (int64_t y = 0; y < form.rows; ++y)
        for (int64_t x = 0; x < form.columns; ++x) {
            int64_t a = y * (form.columns + 1) + x + 1, b = a + 1, c = a + form.columns + 1,
                    d = c + 1;
            bool n = form.normals;
            face_start();
            if (form.quads) {
                put_corner(out, a, n, " "), put_corner(out, b, n, " ");
                put_corner(out, d, n, " "), put_corner(out, c, n, "\r\n");
                continue;
            }
            put_corner(out, a, n, " "), put_corner(out, b, n, " "), put_corner(out, d, n, "\r\n");
            face_start();
            put_corner(out, a, n, " "), put_corner(out, d, n, " "), put_corner(out, c, n, "\r\n");
        }
}

// The corners of a regular octagon of radius 1 around its centre, in 1/10000 units,
// starting at 22.5 degrees; and the first corner pulled in past the chord of its two
// neighbours, which makes the octagon concave there.
constexpr int octagon[8][2] = {{9239, 3827},   {3827, 9239},   {-3827, 9239}, {-9239, 3827},
                               {-9239, -3827}, {-3827, -9239}, {3827, -9239}, {9239, -3827}};
constexpr int dented_corner[2] = {2310, 957};

void write_octagons(block_writer& out, counts& written) {
    constexpr int side = 500;
    auto corner = [](int64_t shape, int k, int axis) {
        return shape % 2 == 1 && k == 0 ? dented_corner[axis] : octagon[k][axis];
    };
    for (int64_t shape = 0; shape < side * side; ++shape) {
        int64_t cx = shape % side * 30000 + 10000, cy = shape / side * 30000 + 10000;
        for (int k = 0; k < 8; ++k) {
            out.put("v ");
            out.put_fixed(cx + corner(shape, k, 0), 4);
            out.put(" ");
            out.put_fixed(cy + corner(shape, k, 1), 4);
            out.put(" 0.25\r\n");
            ++written.points;
        }
    }
    for (int64_t shape = 0; shape < side * side; ++shape)
        for (int k = 0; k < 8; ++k) {
            out.put("vt ");
            out.put_fixed(5000 + corner(shape, k, 0) / 2, 4);
            out.put(" ");
            out.put_fixed(5000 + corner(shape, k, 1) / 2, 4);
            out.put("\r\n");
            ++written.texture_points;
        }
    for (int64_t shape = 0; shape < side * side; ++shape) {
        out.put("f");
        for (int k = 0; k < 8; ++k) {
            out.put(" ");
            put_corner(out, shape * 8 + k + 1, false, "");
        }
        out.put("\r\n");
        ++written.faces;
    }
}

void write_library(block_writer& out, counts& written) {
    for (int i = 0; i < library_materials; ++i) {
        char text[128];
        std::snprintf(text, sizeof text, "newmtl m%d\nKd 0.%d 0.%d 0.%d\nKs 0.2 0.2 0.2\nNs 32\n",
                      i, i % 10, i / 10 % 10, i / 100 % 10);
        out.put(text);
        ++written.materials;
    }
}

int usage() {
    std::fprintf(stderr, "usage: bench_models triangle|grid|quads|octagons|materials-100|"
                         "materials-1|library|big OUT\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    std::string_view kind = argv[1];
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }
    block_writer out(file);
    counts written;
    grid_form form;
    if (kind == "triangle") {
        out.put("v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0 0\r\nvt 1 0\r\nvt 0 1\r\nf 1/1 2/2 3/3\r\n");
        written = {3, 3, 0, 1, 0};
    } else if (kind == "grid") {
        write_grid(out, form, written);
    } else if (kind == "quads") {
        form.quads = true;
        write_grid(out, form, written);
    } else if (kind == "octagons") {
        write_octagons(out, written);
    } else if (kind == "materials-100" || kind == "materials-1") {
        form.faces_per_material = kind == "materials-1" ? 1 : 100;
        write_grid(out, form, written);
    } else if (kind == "library") {
        write_library(out, written);
    } else if (kind == "big") {
        form.columns = form.rows = 4600;
        form.normals = true;
        write_grid(out, form, written);
    } else {
        std::fclose(file);
        std::remove(argv[2]);
        return usage();
    }
    out.flush();
    if (std::fclose(file) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    std::printf(
        "%s: %lld bytes, %lld points, %lld texture points, %lld normals, %lld faces, "
        "%lld materials\n",
        argv[1], static_cast<long long>(out.written), static_cast<long long>(written.points),
        static_cast<long long>(written.texture_points), static_cast<long long>(written.normals),
        static_cast<long long>(written.faces), static_cast<long long>(written.materials));
    return 0;
}

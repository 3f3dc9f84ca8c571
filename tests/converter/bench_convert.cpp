// Benchmark: converts an OBJ model through the real converter (headless, real
// threads) and, in the same run, through a minimal buffered program that writes the
// same scene, then prints both times, their ratio and the memory the conversion
// added. Without an argument the model is a generated grid of 2,000,000 textured
// triangles; with one, it is that OBJ file. On the grid the two scenes must be equal
// byte for byte, which shows that the comparison is like for like. With --quads the
// grid's cells are quadrilaterals (1,000,000 of them), each cut in its plane, so that
// the memory figure covers the positions the scan keeps for that; the minimal program
// writes no such scene, and the scenes are not compared. With --materials the grid is
// converted twice in one run: as it is, then with an MTL library of 1,000 materials
// (colours, every fourth with a JPEG texture) whose usemtl statements change every
// 100 cells (or every N cells with --materials N), so that each material has ten runs
// of faces (or 1000 / N); the second conversion's time and added memory are given
// against the first's. With --own-form the grid's points carry colours and a normal
// each (v x y z r g b, vn, v/vt/vn corners), which takes the model's own form with its
// colours and normals, and it is converted beside the same grid without the colours,
// which the template's form writes without normals: the own form's time against the
// template's.
//
// With --transform the grid is converted as it is and with --scale 2.54 --z-up (every
// point made anew in its shortest text), in turns, and the same for the grid of
// --own-form (its normals turned too): medians of the rounds, and the ratios.
//
// With --minimal it only runs the minimal program on the given model, as a process of
// its own, for benchmarks that time whole processes (tests/bench/startup_bench.sh).
//
// Usage: conversion_bench [model.obj | --quads | --materials [cells a material run] |
//                          --own-form | --transform [rounds]]
//        conversion_bench --minimal model.obj scene.wrl texture.jpg
#include "tests/converter/harness.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr size_t block_size = 1 << 20;

// ---- buffered output, for the grid and the minimal program

struct block_writer {
    int fd;
    std::string buffer;
    explicit block_writer(int out) : fd(out) { buffer.reserve(block_size + 256); }
    void put(std::string_view text) {
        buffer += text;
        if (buffer.size() >= block_size) flush();
    }
    void flush() {
        for (size_t done = 0; done < buffer.size();) {
            ssize_t n = write(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0) std::exit(3);
            done += static_cast<size_t>(n);
        }
        buffer.clear();
    }
    void put_int(long value) {
        char text[24];
        put({text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)});
    }
    // `value` / 10^decimals with all its decimals, value >= 0.
    void put_fixed(long value, int decimals) {
        long scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        put_int(value / scale);
        char text[24];
        std::snprintf(text, sizeof text, ".%0*ld", decimals, value % scale);
        put(text);
    }
};

// ---- the grid: columns x rows cells, two triangles each, CR LF line ends

constexpr int grid_materials = 1000;
int cells_per_material_run = 100; // --materials N sets it

// What a grid's points carry beyond their positions.
struct grid_extras {
    bool colours = false; // v x y z r g b
    bool normals = false; // a vn for each point, and corners v/vt/vn
};

long write_grid(const std::string& path, int columns, int rows, bool quads, bool materials = false,
                grid_extras extras = {}) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::exit(2);
    block_writer out(fd);
    if (materials) out.put("mtllib model.mtl\r\n");
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            out.put("v ");
            out.put_fixed(x * 1000L, 4);
            out.put(" ");
            out.put_fixed(y * 1000L, 4);
            out.put(" 0.25");
            if (extras.colours) {
                out.put(" ");
                out.put_fixed(x % 1000, 3);
                out.put(" ");
                out.put_fixed(y % 1000, 3);
                out.put(" 0.5");
            }
            out.put("\r\n");
        }
    if (extras.normals)
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= columns; ++x) {
                out.put("vn 0.");
                out.put_fixed(x % 100, 2);
                out.put(" 0.");
                out.put_fixed(y % 100, 2);
                out.put(" 0.9\r\n");
            }
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            out.put("vt ");
            out.put_fixed(x * 1000000L / columns, 6);
            out.put(" ");
            out.put_fixed(y * 1000000L / rows, 6);
            out.put("\r\n");
        }
    auto corner = [&out, &extras](long index, const char* after) {
        out.put_int(index);
        out.put("/");
        out.put_int(index);
        if (extras.normals) {
            out.put("/");
            out.put_int(index);
        }
        out.put(after);
    };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            long a = static_cast<long>(y) * (columns + 1) + x + 1, b = a + 1, c = a + columns + 1,
                 d = c + 1;
            long cell = static_cast<long>(y) * columns + x;
            if (materials && cell % cells_per_material_run == 0) {
                out.put("usemtl m");
                out.put_int(cell / cells_per_material_run % grid_materials);
                out.put("\r\n");
            }
            out.put("f ");
            if (quads) {
                corner(a, " "), corner(b, " "), corner(d, " "), corner(c, "\r\n");
                continue;
            }
            corner(a, " "), corner(b, " "), corner(d, "\r\n");
            out.put("f ");
            corner(a, " "), corner(d, " "), corner(c, "\r\n");
        }
    out.flush();
    close(fd);
    struct stat info {};
    stat(path.c_str(), &info);
    return static_cast<long>(info.st_size);
}

// ---- the minimal program: four passes over the model in large blocks, each writing
// one list of the scene, with the same template, number forms and rounding

// Calls `line` for every line of the file (without its line end).
template <typename F>
void for_each_line(const std::string& path, F line) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) std::exit(4);
    std::string block(block_size, '\0');
    std::string carry;
    for (ssize_t n; (n = read(fd, block.data(), block.size())) > 0;) {
        std::string_view data(block.data(), static_cast<size_t>(n));
        size_t start = 0;
        for (size_t end; (end = data.find('\n', start)) != std::string_view::npos;
             start = end + 1) {
            std::string_view piece = data.substr(start, end - start);
            if (!carry.empty()) {
                carry += piece;
                piece = carry;
            }
            if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
            line(piece);
            carry.clear();
        }
        carry += data.substr(start);
    }
    if (!carry.empty()) line(std::string_view(carry));
    close(fd);
}

// The blank-separated fields of a line after its two-character key.
int fields_of(std::string_view line, std::string_view* fields, int most) {
    int count = 0;
    size_t at = 2;
    while (count < most) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '/')) ++at;
        if (at >= line.size()) break;
        size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '/') ++at;
        fields[count++] = line.substr(start, at - start);
    }
    return count;
}

// "#.####" of a value 0 <= v < 9.99995 (or above -0.99995): rounded half up on the
// exact value, like the formatted output.
void put_texture_value(block_writer& out, float value) {
    double scaled = std::fabs(static_cast<double>(value)) * 10000; // exact for a float
    long units = static_cast<long>(std::floor(scaled));
    if (scaled - static_cast<double>(units) >= 0.5) ++units;
    char text[32];
    if (std::signbit(value))
        std::snprintf(text, sizeof text, "-.%04ld", units);
    else
        std::snprintf(text, sizeof text, "%ld.%04ld", units / 10000, units % 10000);
    out.put(text);
}

float single_field(std::string_view field) {
    double value = 0; // read as a double, then rounded to single, as the converter does
    std::from_chars(field.data(), field.data() + field.size(), value);
    return static_cast<float>(value);
}

void put_index(block_writer& out, std::string_view field) {
    long index = 0;
    std::from_chars(field.data(), field.data() + field.size(), index);
    if (index - 1 >= 0) out.put(" ");
    out.put_int(index - 1);
    out.put(" ");
}

// Six slashes in the last face line: v/vt/vn corners and no flip of v. The faces
// usually end the file, so its tail is looked at first.
bool last_face_has_normals(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) std::exit(4);
    off_t size = lseek(fd, 0, SEEK_END);
    off_t from = std::max<off_t>(size - 65536, 0);
    std::string tail(static_cast<size_t>(size - from), '\0');
    ssize_t got = pread(fd, tail.data(), tail.size(), from);
    close(fd);
    tail.resize(got > 0 ? static_cast<size_t>(got) : 0);
    for (size_t end = tail.size(); end > 0;) {
        size_t start = tail.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        std::string_view line(tail.data() + start, end - start);
        if (line.substr(0, 2) == "f ") return std::count(line.begin(), line.end(), '/') == 6;
        if (start == 0) break;
        end = start - 1;
    }
    bool normals = false;
    for_each_line(path, [&normals](std::string_view line) {
        if (line.substr(0, 2) == "f ") normals = std::count(line.begin(), line.end(), '/') == 6;
    });
    return normals;
}

void write_index_list(block_writer& out, const std::string& path, int which, bool normals) {
    int stride = normals ? 3 : 2;
    for_each_line(path, [&](std::string_view line) {
        if (line.substr(0, 2) != "f ") return;
        std::string_view fields[9];
        fields_of(line, fields, 3 * stride);
        for (int corner = 0; corner < 3; ++corner) {
            put_index(out, fields[corner * stride + which]);
            out.put(corner < 2 ? ", " : ", -1,\r\n");
        }
    });
}

void minimal_conversion(const std::string& model, const std::string& scene, const char* texture) {
    int fd = open(scene.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::exit(5);
    block_writer out(fd);
    bool normals = last_face_has_normals(model);
    out.put("#VRML V2.0 utf8\r\n# converter QUILLFORM by Arvendel arvendel@quillform.example\r\n"
            " \r\nGroup {\r\nchildren [\r\nShape {\r\nappearance\r\nAppearance {\r\nmaterial\r\n"
            "Material {\r\n\r\ndiffuseColor 1 1 1\r\nspecularColor 0.8 0.8 0.8\r\n}\r\n"
            "texture\r\nImageTexture {\r\nurl \"");
    out.put(texture);
    out.put("\"\r\n}\r\n}\r\ngeometry\r\nIndexedFaceSet {\r\ncoord\r\nCoordinate {\r\npoint [\r\n");
    for_each_line(model, [&out](std::string_view line) {
        if (line.substr(0, 2) != "v ") return;
        std::string_view fields[3];
        int count = fields_of(line, fields, 3);
        for (int i = 0; i < 3; ++i) {
            out.put(i < count ? fields[i] : "0");
            out.put(i < 2 ? " " : ",\r\n");
        }
    });
    out.put("0.0 0.0 0.0\r\n]\r\n}\r\ntexCoord\r\nTextureCoordinate {\r\npoint [\r\n");
    for_each_line(model, [&out, normals](std::string_view line) {
        if (line.substr(0, 3) != "vt ") return;
        std::string_view fields[2] = {"0", "0"};
        fields_of(line, fields, 2);
        float u = single_field(fields[0]), v = single_field(fields[1]);
        if (!normals) v = static_cast<float>(1 - v);
        put_texture_value(out, u);
        out.put(" ");
        put_texture_value(out, v);
        out.put(",\r\n");
    });
    out.put("0.0 0.0\r\n]\r\n}\r\nsolid FALSE\r\ncreaseAngle 0.5\r\ncoordIndex [\r\n");
    write_index_list(out, model, 0, normals);
    out.put("]\r\ntexCoordIndex [\r\n");
    write_index_list(out, model, 1, normals);
    out.put("]\r\n}\r\n}\r\n]\r\n}\r\n");
    out.flush();
    close(fd);
}

// ---- the two runs

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct minimal_run {
    double seconds;
    double user_seconds;
    double system_seconds;
};

// The minimal program in a child process of its own, like the converter.
minimal_run timed_minimal(const std::string& model, const std::string& scene) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        minimal_conversion(model, scene, "model.jpg");
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(6);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds_since(start), seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

converter_outcome converted(const std::string& directory, const conversion_options& options = {}) {
    converter_run run;
    run.directory = directory;
    run.answers = {"model.obj", "model.jpg", "model.wrl"};
    run.options = options;
    converter_outcome outcome = run_converter(run);
    if (outcome.status != 0 || !outcome.boxes.empty() || outcome.conversion_seconds < 0) {
        std::fprintf(stderr, "the conversion failed (status %d, %zu boxes)\n", outcome.status,
                     outcome.boxes.size());
        if (!outcome.boxes.empty())
            std::fprintf(stderr, "%s: %s\n", outcome.boxes[0].title.c_str(),
                         outcome.boxes[0].text.c_str());
        std::exit(1);
    }
    return outcome;
}

bool same_bytes(const std::string& a, const std::string& b) {
    return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

long file_size(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// The library of the materials grid, and the JPEG that every fourth material names.
void write_grid_library(const std::string& directory) {
    std::string library;
    for (int i = 0; i < grid_materials; ++i) {
        char text[160];
        std::snprintf(text, sizeof text, "newmtl m%d\nKd %.3f %.3f 0.5\nKs 0.2 0.2 0.2\nNs 32\n%s",
                      i, i % 10 / 10.0, i / 10 % 10 / 10.0, i % 4 == 0 ? "map_Kd model.jpg\n" : "");
        library += text;
    }
    int fd = open((directory + "/model.mtl").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, library.data(), library.size()) != static_cast<ssize_t>(library.size()))
        std::exit(2);
    close(fd);
    fd = open((directory + "/model.jpg").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, "\xFF\xD8\xFF\xE0", 4) != 4) std::exit(2);
    close(fd);
}

void print_conversion(const char* what, const converter_outcome& outcome) {
    std::printf("%s: %.3f s (user %.3f s, system %.3f s), peak memory added %.1f MB\n", what,
                outcome.conversion_seconds, outcome.conversion_user_seconds,
                outcome.conversion_system_seconds,
                (outcome.peak_kb_after - outcome.peak_kb_before) / 1024.0);
}

// The plain grid and the grid of 1,000 materials, converted one after the other.
int materials_bench(const std::string& dir) {
    std::string model = dir + "/model.obj";
    write_grid(model, 1000, 1000, false);
    converter_outcome plain = converted(dir);
    long plain_size = file_size(dir + "/model.wrl");
    write_grid(model, 1000, 1000, false, true);
    write_grid_library(dir);
    converter_outcome materials = converted(dir);
    std::printf("grid of 2000000 textured triangles, as it is and with %d materials\n",
                grid_materials);
    print_conversion("without materials", plain);
    print_conversion("with materials", materials);
    std::printf("VRML %.1f MB and %.1f MB\n", plain_size / 1e6,
                file_size(dir + "/model.wrl") / 1e6);
    std::printf("ratio %.2f (processor time %.2f)\n",
                materials.conversion_seconds / plain.conversion_seconds,
                (materials.conversion_user_seconds + materials.conversion_system_seconds) /
                    (plain.conversion_user_seconds + plain.conversion_system_seconds));
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}

// The grid with colours and normals in its own form, and without colours in the
// template's, converted one after the other.
int own_form_bench(const std::string& dir) {
    std::string model = dir + "/model.obj";
    write_grid(model, 1000, 1000, false, false, {false, true});
    converter_outcome plain = converted(dir);
    long plain_size = file_size(dir + "/model.wrl");
    write_grid(model, 1000, 1000, false, false, {true, true});
    converter_outcome own = converted(dir);
    std::printf("grid of 2000000 textured triangles with a normal at every point, without "
                "colours (the template's form) and with them (the model's own form)\n");
    print_conversion("template's form", plain);
    print_conversion("own form, colours and normals", own);
    std::printf("VRML %.1f MB and %.1f MB\n", plain_size / 1e6,
                file_size(dir + "/model.wrl") / 1e6);
    std::printf("ratio %.2f (processor time %.2f)\n",
                own.conversion_seconds / plain.conversion_seconds,
                (own.conversion_user_seconds + own.conversion_system_seconds) /
                    (plain.conversion_user_seconds + plain.conversion_system_seconds));
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The grid (and the grid of the own form) without the options and with --scale 2.54
// --z-up, in turns.
int transform_bench(const std::string& dir, int rounds) {
    conversion_options transformed;
    transformed.scale = 2.54;
    transformed.z_up = true;
    std::string model = dir + "/model.obj";
    for (bool own : {false, true}) {
        if (own)
            write_grid(model, 1000, 1000, false, false, {true, true});
        else
            write_grid(model, 1000, 1000, false);
        std::vector<double> plain_seconds, moved_seconds, plain_added, moved_added;
        long plain_size = 0, moved_size = 0;
        for (int round = 0; round < rounds; ++round) {
            converter_outcome plain = converted(dir);
            plain_size = file_size(dir + "/model.wrl");
            converter_outcome moved = converted(dir, transformed);
            moved_size = file_size(dir + "/model.wrl");
            plain_seconds.push_back(plain.conversion_seconds);
            moved_seconds.push_back(moved.conversion_seconds);
            plain_added.push_back((plain.peak_kb_after - plain.peak_kb_before) / 1024.0);
            moved_added.push_back((moved.peak_kb_after - moved.peak_kb_before) / 1024.0);
        }
        std::printf("%s, %d rounds: as it is %.3f s (%.3f to %.3f), %.1f MB added, VRML %.1f "
                    "MB; --scale 2.54 --z-up %.3f s (%.3f to %.3f), %.1f MB added, VRML %.1f "
                    "MB; ratio %.2f\n",
                    own ? "grid with colours and normals (own form)"
                        : "grid of 2000000 textured triangles (template's form)",
                    rounds, median(plain_seconds),
                    *std::min_element(plain_seconds.begin(), plain_seconds.end()),
                    *std::max_element(plain_seconds.begin(), plain_seconds.end()),
                    median(plain_added), plain_size / 1e6, median(moved_seconds),
                    *std::min_element(moved_seconds.begin(), moved_seconds.end()),
                    *std::max_element(moved_seconds.begin(), moved_seconds.end()),
                    median(moved_added), moved_size / 1e6,
                    median(moved_seconds) / median(plain_seconds));
        std::fflush(stdout); // before the next run's child takes a copy of the buffer
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--minimal") == 0) {
        minimal_conversion(argv[2], argv[3], argv[4]);
        return 0;
    }
    char pattern[] = "/tmp/quillform-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    std::string dir = pattern;
    std::string model = dir + "/model.obj";
    if (argc >= 2 && std::strcmp(argv[1], "--materials") == 0) {
        if (argc >= 3) cells_per_material_run = std::max(1, std::atoi(argv[2]));
        return materials_bench(dir);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--own-form") == 0) return own_form_bench(dir);
    if (argc >= 2 && std::strcmp(argv[1], "--transform") == 0)
        return transform_bench(dir, argc >= 3 ? std::max(1, std::atoi(argv[2])) : 5);
    bool quads = argc >= 2 && std::strcmp(argv[1], "--quads") == 0;
    bool grid = argc < 2 || quads;
    if (grid) {
        auto start = std::chrono::steady_clock::now();
        write_grid(model, 1000, 1000, quads);
        std::printf("grid of %s written in %.2f s\n",
                    quads ? "1000000 textured quadrilaterals" : "2000000 textured triangles",
                    seconds_since(start));
    } else {
        char* real = realpath(argv[1], nullptr);
        if (!real || symlink(real, model.c_str()) != 0) return 1;
        std::free(real);
    }
    minimal_run minimal = timed_minimal(model, dir + "/minimal.wrl");
    converter_outcome outcome = converted(dir);
    bool equal = same_bytes(dir + "/model.wrl", dir + "/minimal.wrl");
    std::printf("model %s: OBJ %.1f MB, VRML %.1f MB\n", grid ? "grid" : argv[1],
                file_size(model) / 1e6, file_size(dir + "/model.wrl") / 1e6);
    std::printf("conversion %.3f s (user %.3f s, system %.3f s)\n", outcome.conversion_seconds,
                outcome.conversion_user_seconds, outcome.conversion_system_seconds);
    std::printf("minimal program %.3f s (user %.3f s, system %.3f s)\n", minimal.seconds,
                minimal.user_seconds, minimal.system_seconds);
    std::printf("ratio %.2f (processor time %.2f)\n", outcome.conversion_seconds / minimal.seconds,
                (outcome.conversion_user_seconds + outcome.conversion_system_seconds) /
                    (minimal.user_seconds + minimal.system_seconds));
    std::printf(
        "peak memory added by the conversion: %.1f MB (VmHWM %ld kB before, %ld kB after)\n",
        (outcome.peak_kb_after - outcome.peak_kb_before) / 1024.0, outcome.peak_kb_before,
        outcome.peak_kb_after);
    if (!quads) std::printf("scenes %s\n", equal ? "equal byte for byte" : "DIFFER");
    std::system(("rm -rf '" + dir + "'").c_str());
    return grid && !quads && !equal ? 1 : 0;
}

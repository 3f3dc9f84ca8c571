// The materials of MTL libraries, as far as a VRML scene can show them: the colours
// (Kd, Ks, Ka, Ke), the specular exponent (Ns), the opacity (d, or where there is no
// d, Tr as its complement) and the diffuse texture map (map_Kd) with its options. The reader is
// fed one line at a time and keeps only the materials whose names the model uses, so
// a library of any size costs memory in proportion to the model's material groups.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using colour = std::array<double, 3>;

// The largest library read. Real libraries hold a few hundred bytes per material, so
// even tens of thousands of materials stay far below it; the limit is there for a
// name that leads to something endless or huge (a sparse file, /proc/self/pagemap),
// which would otherwise be read for minutes. 64 MiB read in about a tenth of a second.
constexpr int64_t largest_mtl_library = int64_t(64) << 20;

// A texture map statement: the file and the options a VRML texture can carry.
struct texture_map {
    std::string file;                   // the rest of the line after the options, blanks kept
    std::array<double, 2> offset{0, 0}; // -o u v
    std::array<double, 2> scale{1, 1};  // -s u v
    bool clamp = false;                 // -clamp on
};

struct mtl_material {
    bool defined = false; // a newmtl of this name was read
    bool has_kd = false, has_ks = false, has_ka = false, has_ke = false;
    colour kd{}, ks{}, ka{}, ke{};
    bool has_ns = false;
    double ns = 0;
    bool has_d = false, has_tr = false;
    double d = 1, tr = 0;
    bool has_map = false;
    texture_map map;
    std::string library; // the library that defined it, as opened
};

// The materials wanted, by name: entry i of `materials` belongs to the name that
// `wanted` maps to i. A name defined twice keeps its first definition, wherever
// the second stands.
struct mtl_reader {
    const std::unordered_map<std::string, int32_t>* wanted = nullptr;
    std::vector<mtl_material>* materials = nullptr;
    std::string library;  // the library being read, for the materials it defines
    int32_t current = -1; // the material the statements go to; -1 skips them
};

// One line of a library (without its line end).
void mtl_read_line(mtl_reader& reader, std::string_view line);

// The opacity of a material: d, else 1 - Tr for a Tr below 1, else 1 (opaque).
double mtl_opacity(const mtl_material& material);

// Whether the material says how opaque it is: a d, or a Tr below 1.
bool mtl_has_opacity(const mtl_material& material);

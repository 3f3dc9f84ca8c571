// Small models and images for the tests of textures: a TGA of one colour, and a model
// of one triangle per map, each map a material's, beside a material of a colour, so
// that the scene is one of materials.
#pragma once
#include <string>
#include <vector>

// A TGA of `width` x 2 pixels of one colour.
inline std::string tga_of(int width, unsigned char r, unsigned char g, unsigned char b) {
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = static_cast<char>(width);
    file[14] = 2;
    file[16] = 24;
    file[17] = 0x20;
    for (int i = 0; i < 2 * width; ++i) file += std::string{char(b), char(g), char(r)};
    return file;
}

struct maps_model {
    std::string library, model; // NAME.mtl and NAME.obj, which names the library
};

inline maps_model model_of_maps(const std::string& name, const std::vector<std::string>& maps) {
    maps_model m{"newmtl colour\nKd 1 0 0\n",
                 "mtllib " + name +
                     ".mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\n"
                     "vt 1 1\nusemtl colour\nf 1/1 2/2 3/3\n"};
    for (size_t i = 0; i < maps.size(); ++i) {
        m.library += "newmtl m" + std::to_string(i) + "\nmap_Kd " + maps[i] + "\n";
        m.model += "usemtl m" + std::to_string(i) + "\nf 1/1 2/2 3/3\n";
    }
    return m;
}

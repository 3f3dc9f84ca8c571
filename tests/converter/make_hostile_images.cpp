// Writes the hostile image set into a directory, with a library that names every
// image as a material's map, a model that uses each material, and the list of what
// each conversion must come to ("NAME|OUTCOME" lines): the fixtures of the batch
// test and of the image benchmark, made at test time.
//   make_hostile_images DIRECTORY [--large]
#include "tests/converter/hostile_images.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {
bool write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--large") != 0) || argc > 3) {
        std::fprintf(stderr, "usage: make_hostile_images DIRECTORY [--large]\n");
        return 2;
    }
    std::string directory = argv[1];
    std::string library,
        model = "mtllib images.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\n"
                "vt 0 0\nvt 1 0\nvt 1 1\n",
        expected;
    int material = 0;
    for (const hostile_image& image : hostile_image_set(argc == 3)) {
        if (!write(directory + "/" + image.name, image.bytes)) {
            std::perror(image.name.c_str());
            return 1;
        }
        std::string name = "m" + std::to_string(material++);
        library += "newmtl " + name + "\nmap_Kd " + image.name + "\n";
        model += "usemtl " + name + "\nf 1/1 2/2 3/3\n";
        expected += image.name + "|" + image.outcome + "\n";
    }
    bool written = write(directory + "/images.mtl", library) &&
                   write(directory + "/images.obj", model) &&
                   write(directory + "/expected.txt", expected);
    return written ? 0 : 1;
}

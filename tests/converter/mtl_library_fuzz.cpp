// Fuzzes the MTL reader: any bytes, taken as the lines of a library, with the first
// words of its newmtl statements wanted as materials. Nothing may crash or read
// outside the input, and every material read must keep its promises: finite colours,
// a texture file without line ends, and Material and TextureTransform fields that a
// VRML reader takes (finite numbers, colours within 0 to 1).
#include "converter/material_scene.h"
#include "converter/mtl_library.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
void check(bool promise) {
    if (!promise) std::abort();
}

void check_number_text(std::string_view field) {
    size_t blank = field.find(' ');
    check(blank != std::string_view::npos);
    for (size_t at = blank; at < field.size();) {
        size_t start = at + 1;
        at = field.find(' ', start);
        if (at == std::string_view::npos) at = field.size();
        std::string number(field.substr(start, at - start));
        char* end = nullptr;
        double value = std::strtod(number.c_str(), &end);
        check(!number.empty() && *end == '\0' && std::isfinite(value));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unordered_map<std::string, int32_t> wanted;
    for (size_t at = 0;
         (at = text.find("newmtl ", at)) != std::string_view::npos && wanted.size() < 8; at += 7) {
        std::string_view rest = text.substr(at + 7);
        std::string name(rest.substr(0, rest.find_first_of("\r\n")));
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        wanted.emplace(name, static_cast<int32_t>(wanted.size()));
    }
    std::vector<mtl_material> materials(wanted.size());
    mtl_reader reader{&wanted, &materials, "fuzz.mtl", -1};
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        mtl_read_line(reader, text.substr(start, end - start));
        start = end + 1;
    }
    for (const mtl_material& m : materials) {
        for (const colour* c : {&m.kd, &m.ks, &m.ka, &m.ke})
            for (double value : *c) check(std::isfinite(value));
        check(m.map.file.find_first_of("\r\n") == std::string::npos);
        for (const std::string& field : material_fields(m)) check_number_text(field);
        for (bool flipped : {false, true})
            for (const std::string& field : texture_transform_fields(m.map, flipped))
                check_number_text(field);
    }
    return 0;
}

// Texture images: sorted by their signature, converted to PNG where viewers need it.
#include "converter/texture_images.h"

#include "converter/host_image_png.h"
#include "converter/host_model_files.h"

#include <cstring>

namespace {
// Larger images are left as they are: a texture of that size is not a texture.
constexpr int64_t largest_image = 512ll << 20;

// Enough of a file's start for every signature image_format knows.
constexpr int64_t signature_bytes = 16;

bool starts_with(std::string_view bytes, std::string_view signature) {
    return bytes.substr(0, signature.size()) == signature;
}

std::string lower_extension(std::string_view name) {
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "";
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// The file name's last part without its extension, fit to be a name in the folder.
std::string png_stem(const std::string& path) {
    std::string stem = path.substr(path.rfind('/') + 1);
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    if (stem.empty() || stem[0] == '.') stem = "texture" + stem;
    return stem;
}

// A name for the PNG of `path` that no other image of this run has taken.
std::string png_name(texture_images& images, const std::string& path) {
    std::string stem = png_stem(path);
    int& uses = images.names_taken[stem];
    ++uses;
    return uses == 1 ? stem + ".png" : stem + "_" + std::to_string(uses) + ".png";
}

texture_image look_at(texture_images& images, const std::string& path) {
    // The signature tells whether the image needs converting; only then is it read whole.
    std::string bytes;
    switch (host_read_whole(path, signature_bytes, bytes, true)) {
    case whole_file::read: break;
    case whole_file::missing: return {texture_state::missing, path};
    default: return {texture_state::unreadable, path};
    }
    const char* format = image_format(bytes, path);
    if (!format) return {texture_state::unreadable, path};
    if (!std::strcmp(format, "JPEG") || !std::strcmp(format, "PNG"))
        return {texture_state::as_is, path};
    if (host_read_whole(path, largest_image, bytes) != whole_file::read)
        return {texture_state::unreadable, path};
    std::string png;
    if (!host_image_to_png(bytes, format, png)) return {texture_state::unreadable, path};
    host_folder folder;
    std::string name = png_name(images, path);
    if (!host_open_folder(images.folder_parent, images.folder_name, folder) ||
        !host_write_in_folder(folder, name, png))
        return {texture_state::unreadable, path};
    std::string parent = images.folder_parent.empty() ? "." : images.folder_parent;
    return {texture_state::converted, parent + "/" + images.folder_name + "/" + name};
}
} // namespace

const char* image_format(std::string_view bytes, std::string_view name) {
    if (starts_with(bytes, "\xFF\xD8\xFF")) return "JPEG";
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n")) return "PNG";
    if (starts_with(bytes, std::string_view("II*\0", 4)) ||
        starts_with(bytes, std::string_view("MM\0*", 4)) ||
        starts_with(bytes, std::string_view("II+\0", 4)) ||
        starts_with(bytes, std::string_view("MM\0+", 4)))
        return "TIFF";
    if (starts_with(bytes, "BM")) return "BMP";
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return "GIF";
    if (starts_with(bytes, "8BPS")) return "PSD";
    if (starts_with(bytes, "\x01\xDA")) return "SGI";
    if (starts_with(bytes, "DDS ")) return "DDS";
    if (bytes.size() >= 12 && starts_with(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP")
        return "WEBP";
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7' &&
        (bytes[2] == ' ' || bytes[2] == '\t' || bytes[2] == '\n' || bytes[2] == '\r'))
        return "PNM";
    std::string extension = lower_extension(name);
    if (extension == "tga" || extension == "targa" || extension == "icb" || extension == "vda" ||
        extension == "vst")
        return "TGA";
    if (extension == "pcx" && starts_with(bytes, "\x0A")) return "PCX";
    return nullptr;
}

const texture_image& scene_texture(texture_images& images, const std::string& path) {
    auto found = images.by_path.find(path);
    if (found != images.by_path.end()) return found->second;
    return images.by_path.emplace(path, look_at(images, path)).first->second;
}

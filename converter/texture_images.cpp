// Texture images: sorted by their signature, converted to PNG where viewers need it,
// copied beside the scene when they are gathered.
#include "converter/texture_images.h"

#include "converter/host_image_png.h"
#include "converter/model_files.h"
#include "runtime/core/flags.h"
#include "runtime/files/host_files.h"
#include "runtime/program/staged_output.h"

#include <algorithm>
#include <cstring>

namespace {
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

// The longest name a file may have on the systems the program runs on, in bytes.
constexpr size_t longest_name = 255;

// `stem` + `ending`, the stem cut (at a character's start) so that the whole stays
// within longest_name bytes.
std::string fitted(std::string stem, const std::string& ending) {
    if (stem.size() + ending.size() > longest_name) {
        size_t keep = longest_name - ending.size();
        while (keep > 0 && (static_cast<uint8_t>(stem[keep]) & 0xC0) == 0x80) --keep;
        stem.resize(keep);
    }
    return stem + ending;
}

// A name in the folder for the staged file `staged`: `stem` + `ending`, or with "_2",
// "_3" ... before the ending when that is taken, by another image of this run or by a
// file in the folder that holds other bytes (a file there with these very bytes is
// the same image, and is kept). Empty when the folder cannot be had.
std::string folder_name(texture_images& images, const std::string& stem, const std::string& ending,
                        const std::string& staged) {
    for (int n = 1;; ++n) {
        std::string name = fitted(stem, n == 1 ? ending : "_" + std::to_string(n) + ending);
        if (images.names_taken.count(name)) continue;
        int state = companion_name_state(images.folder_name, name, staged);
        if (state == 3) return "";
        if (state == 2) continue;
        images.names_taken.insert(name);
        return name;
    }
}

// The name for the PNG of `path`: the image's own name with ".png".
std::string png_name(texture_images& images, const std::string& path, const std::string& staged) {
    return folder_name(images, png_stem(path), ".png", staged);
}

// The name for the copy of `path`: the image's own name, its extension as it is.
std::string copy_name(texture_images& images, const std::string& path, const std::string& staged) {
    std::string name = path.substr(path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) dot = name.size();
    std::string stem = name.substr(0, dot);
    if (stem.empty() || stem[0] == '.') stem = "texture" + stem;
    return folder_name(images, stem, name.substr(dot), staged);
}

// A JPEG or PNG copied into the folder (--gather), staged as the PNGs are.
texture_image gather_copy(texture_images& images, const std::string& path,
                          const std::string& shown) {
    const texture_limits& limits = texture_image_limits();
    std::string staged;
    int copy = open_companion(staged);
    if (copy < 0) return {texture_state::unreadable, shown, "its folder cannot be written"};
    file_copy result = copy_file_into(path, limits.largest_file, copy);
    os_close(copy);
    if (result != file_copy::copied) {
        drop_companion(staged);
        switch (result) {
        case file_copy::missing: return {texture_state::missing, shown, ""};
        case file_copy::too_large:
            return {texture_state::unreadable, shown,
                    "larger than " + std::to_string(limits.largest_file >> 20) + " MiB"};
        case file_copy::unwritable:
            return {texture_state::unreadable, shown, "its copy cannot be written"};
        default: return {texture_state::unreadable, shown, "cannot be read"};
        }
    }
    std::string name = copy_name(images, path, staged);
    if (name.empty()) {
        drop_companion(staged);
        return {texture_state::unreadable, shown, "its folder cannot be written"};
    }
    keep_companion(images.folder_name, name, staged);
    return {texture_state::gathered, images.folder_parent + "/" + images.folder_name + "/" + name,
            ""};
}

// Words for the screen on why a conversion did not give a PNG.
std::string failure_reason(const image_result& result, const char* format,
                           const texture_limits& limits, bool cut_by_total) {
    switch (result.kind) {
    case image_result_kind::too_large:
        return result.detail.empty() ? "too large to decode within the limits" : result.detail;
    case image_result_kind::unmeasurable:
        // The header is cut short, or no header of that format at all.
        return std::string("not a ") + (std::strcmp(format, "WEBP") ? format : "WebP") + " image";
    case image_result_kind::undecodable: return "cannot be decoded";
    case image_result_kind::too_slow:
        return cut_by_total ? "no time left for images"
                            : "took over " + std::to_string(int64_t(limits.each.seconds)) + " s";
    case image_result_kind::output: return "its PNG cannot be written";
    case image_result_kind::no_library: return "ImageMagick's library is missing";
    case image_result_kind::no_helper: return "the image converter is missing";
    case image_result_kind::stopped: return "stopped";
    default: return "the decoder failed";
    }
}

bool stop_asked() {
    return stop_requested.load(std::memory_order_acquire) != 0;
}

texture_image look_at(texture_images& images, const std::string& path, const std::string& shown) {
    // The signature tells whether the image needs converting; only then is it read whole.
    std::string bytes;
    switch (read_whole_file(path, signature_bytes, bytes, true)) {
    case whole_file::read: break;
    case whole_file::missing: return {texture_state::missing, shown, ""};
    default: return {texture_state::unreadable, shown, "cannot be read"};
    }
    const char* format = image_format(bytes, path);
    if (!format) return {texture_state::unreadable, shown, "not an image it converts"};
    if (!std::strcmp(format, "JPEG") || !std::strcmp(format, "PNG"))
        return images.gather ? gather_copy(images, path, shown)
                             : texture_image{texture_state::as_is, shown, ""};
    const texture_limits& limits = texture_image_limits();
    if (file_size_at(path) > limits.largest_file)
        return {texture_state::unreadable, shown,
                "larger than " + std::to_string(limits.largest_file >> 20) + " MiB"};
    // Each image has its own time, and all of them together a time of their own.
    image_job_limits job = limits.each;
    double left = limits.seconds_in_all - images.seconds_used;
    if (left <= 0) return {texture_state::unreadable, shown, "no time left for images"};
    bool cut_by_total = left < job.seconds;
    job.seconds = std::min(job.seconds, left);
    // The PNG is staged, and goes in place with the scene.
    std::string staged;
    int png = open_companion(staged);
    if (png < 0) return {texture_state::unreadable, shown, "its folder cannot be written"};
    image_result result = host_image_to_png(path, format, png, job, stop_asked);
    os_close(png);
    images.seconds_used += result.seconds;
    if (result.kind != image_result_kind::converted) {
        drop_companion(staged);
        return {texture_state::unreadable, shown,
                failure_reason(result, format, limits, cut_by_total)};
    }
    std::string name = png_name(images, path, staged);
    if (name.empty()) {
        drop_companion(staged);
        return {texture_state::unreadable, shown, "its folder cannot be written"};
    }
    keep_companion(images.folder_name, name, staged);
    return {texture_state::converted, images.folder_parent + "/" + images.folder_name + "/" + name,
            ""};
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

std::string texture_folder_name(const std::string& scene_stem) {
    return fitted(scene_stem, "_textures");
}

texture_limits& texture_image_limits() {
    static texture_limits limits;
    return limits;
}

const texture_image& scene_texture(texture_images& images, const std::string& path,
                                   const std::string& resolved) {
    auto found = images.by_path.find(resolved);
    if (found != images.by_path.end()) return found->second;
    return images.by_path.emplace(resolved, look_at(images, path, resolved)).first->second;
}

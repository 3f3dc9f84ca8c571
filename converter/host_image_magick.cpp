// MagickWand in the image helper. The library is loaded by name the first time, held
// to the limits it is given (one thread; sides, pixels, memory and disk cache; its
// own clock), and given the file as an open stream of a format named here, never a
// file name, which ImageMagick would interpret. Only the first picture of the file
// is decoded ("[0]"): the pages of a TIFF, the frames of a GIF and the levels of a
// DDS after it are never read. A fatal error of the library, which would end the
// process through its exit handlers, goes to the helper's own handler instead.
#include "converter/host_image_magick.h"

#include <wand/MagickWand.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {
struct magick_calls {
    decltype(&MagickWandGenesis) genesis = nullptr;
    decltype(&MagickSetResourceLimit) set_limit = nullptr;
    decltype(&SetFatalErrorHandler) set_fatal_handler = nullptr;
    decltype(&SetErrorHandler) set_error_handler = nullptr;
    decltype(&SetWarningHandler) set_warning_handler = nullptr;
    decltype(&NewMagickWand) new_wand = nullptr;
    decltype(&MagickSetFilename) set_filename = nullptr;
    decltype(&MagickSetOption) set_option = nullptr;
    decltype(&MagickReadImageFile) read_file = nullptr;
    decltype(&MagickGetException) exception = nullptr;
    decltype(&MagickRelinquishMemory) relinquish = nullptr;
    decltype(&MagickSetFirstIterator) first_picture = nullptr;
    decltype(&MagickGetImageWidth) width = nullptr;
    decltype(&MagickGetImageHeight) height = nullptr;
    decltype(&MagickGetImageDepth) depth = nullptr;
    decltype(&MagickGetImageAlphaChannel) has_alpha = nullptr;
    decltype(&MagickGetImageColorspace) colorspace = nullptr;
    decltype(&MagickTransformImageColorspace) to_colorspace = nullptr;
    decltype(&MagickExportImagePixels) export_pixels = nullptr;
};

magick_calls calls;
MagickWand* wand = nullptr;
magick_picture decoded;
void (*fatal_handler)() = nullptr;

template <typename F>
bool find(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

bool load() {
    void* library = dlopen("libMagickWand-6.Q16.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    magick_calls& c = calls;
    return find(library, "MagickWandGenesis", c.genesis) &&
           find(library, "MagickSetResourceLimit", c.set_limit) &&
           find(library, "SetFatalErrorHandler", c.set_fatal_handler) &&
           find(library, "SetErrorHandler", c.set_error_handler) &&
           find(library, "SetWarningHandler", c.set_warning_handler) &&
           find(library, "NewMagickWand", c.new_wand) &&
           find(library, "MagickSetFilename", c.set_filename) &&
           find(library, "MagickSetOption", c.set_option) &&
           find(library, "MagickReadImageFile", c.read_file) &&
           find(library, "MagickGetException", c.exception) &&
           find(library, "MagickRelinquishMemory", c.relinquish) &&
           find(library, "MagickSetFirstIterator", c.first_picture) &&
           find(library, "MagickGetImageWidth", c.width) &&
           find(library, "MagickGetImageHeight", c.height) &&
           find(library, "MagickGetImageDepth", c.depth) &&
           find(library, "MagickGetImageAlphaChannel", c.has_alpha) &&
           find(library, "MagickGetImageColorspace", c.colorspace) &&
           find(library, "MagickTransformImageColorspace", c.to_colorspace) &&
           find(library, "MagickExportImagePixels", c.export_pixels);
}

void on_fatal_error(const ExceptionType, const char*, const char*) {
    fatal_handler();
    _exit(3); // the handler should not return; if it does, still no exit handlers
}

// Errors and warnings are the helper's to report; the library prints none.
void quietly(const ExceptionType, const char*, const char*) {}

// What the library's exception on the wand says about the failed read. A picture
// over the library's limits is reported under several severities ("width or height
// exceeds limit" is an image error), so its message tells too.
magick_outcome read_failure() {
    ExceptionType severity = UndefinedException;
    char* description = calls.exception(wand, &severity);
    bool limits = severity == ResourceLimitError || severity == ResourceLimitFatalError;
    if (description) {
        for (const char* words : {"exceeds limit", "resources exhausted", "allocation failed"})
            limits = limits || std::strstr(description, words) != nullptr;
        calls.relinquish(description);
    }
    return limits ? magick_outcome::too_large : magick_outcome::undecodable;
}
} // namespace

magick_outcome magick_start(const magick_limits& limits, void (*on_fatal)()) {
    if (!load()) return magick_outcome::no_library;
    fatal_handler = on_fatal;
    // Before the start of the library and again after it, in case its start sets
    // handlers of its own.
    for (int twice = 0; twice < 2; ++twice) {
        calls.set_fatal_handler(on_fatal_error);
        calls.set_error_handler(quietly);
        calls.set_warning_handler(quietly);
        if (twice == 0) calls.genesis();
    }
    auto limit = [](ResourceType type, int64_t value) {
        calls.set_limit(type, static_cast<MagickSizeType>(value));
    };
    limit(ThreadResource, 1);
    limit(WidthResource, limits.widest);
    limit(HeightResource, limits.widest);
    limit(AreaResource, limits.most_pixels);
    limit(MemoryResource, limits.memory);
    // Mapped pixel caches would count as the process's memory: none, a disk cache
    // read and written by calls instead.
    limit(MapResource, 0);
    limit(DiskResource, limits.disk);
    limit(TimeResource, limits.seconds);
    limit(ListLengthResource, 16);
    wand = calls.new_wand();
    return wand ? magick_outcome::decoded : magick_outcome::no_library;
}

magick_outcome magick_read_first(int handle, const char* format, magick_picture& picture) {
    // The format named before the name makes it the format, whatever the bytes say;
    // "[0]" asks for the first picture alone.
    char name[64];
    std::snprintf(name, sizeof name, "%s:image[0]", format);
    if (calls.set_filename(wand, name) != MagickTrue) return magick_outcome::undecodable;
    calls.set_option(wand, "dds:skip-mipmaps", "true");
    std::FILE* file = fdopen(handle, "rb");
    if (!file) return magick_outcome::undecodable;
    bool read = calls.read_file(wand, file) == MagickTrue;
    // The stream stays open: the descriptor belongs to the helper, which ends soon.
    if (!read) return read_failure();
    calls.first_picture(wand);
    picture.width = static_cast<int64_t>(calls.width(wand));
    picture.height = static_cast<int64_t>(calls.height(wand));
    if (picture.width <= 0 || picture.height <= 0) return magick_outcome::undecodable;
    ColorspaceType space = calls.colorspace(wand);
    if (space != sRGBColorspace && space != RGBColorspace && space != GRAYColorspace &&
        calls.to_colorspace(wand, sRGBColorspace) != MagickTrue)
        return read_failure();
    picture.alpha = calls.has_alpha(wand) == MagickTrue;
    picture.deep = calls.depth(wand) > 8;
    decoded = picture;
    return magick_outcome::decoded;
}

bool magick_row(int64_t y, uint8_t* samples) {
    const char* map = decoded.alpha ? "RGBA" : "RGB";
    size_t count = static_cast<size_t>(decoded.width) * (decoded.alpha ? 4 : 3);
    if (calls.export_pixels(wand, 0, static_cast<ssize_t>(y), static_cast<size_t>(decoded.width), 1,
                            map, decoded.deep ? ShortPixel : CharPixel, samples) != MagickTrue)
        return false;
    if (decoded.deep) {
        // Exported in the machine's order; PNG stores the high byte first.
        for (size_t i = 0; i < count; ++i) {
            uint16_t value;
            std::memcpy(&value, samples + 2 * i, 2);
            samples[2 * i] = static_cast<uint8_t>(value >> 8);
            samples[2 * i + 1] = static_cast<uint8_t>(value & 255);
        }
    }
    return true;
}

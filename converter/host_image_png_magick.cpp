// PNG from other image formats with ImageMagick's MagickWand, loaded on demand.
// Images come from somebody else's model, so the library is held on a short leash:
// the bytes are handed over as a blob of a format named here (never a file name,
// which ImageMagick would interpret), the picture's size, memory and time are capped,
// the disk limit is zero so that no pixel cache spills into a temporary file, and a
// single thread decodes.
#include "converter/host_image_png.h"

#include <wand/MagickWand.h>

#include <dlfcn.h>

namespace {
struct magick_calls {
    decltype(&MagickWandGenesis) genesis = nullptr;
    decltype(&MagickSetResourceLimit) set_limit = nullptr;
    decltype(&NewMagickWand) new_wand = nullptr;
    decltype(&DestroyMagickWand) destroy_wand = nullptr;
    decltype(&MagickSetFormat) set_format = nullptr;
    decltype(&MagickReadImageBlob) read_blob = nullptr;
    decltype(&MagickSetFirstIterator) first_picture = nullptr;
    decltype(&MagickGetImage) picture = nullptr;
    decltype(&MagickSetImageFormat) set_image_format = nullptr;
    decltype(&MagickGetImageBlob) image_blob = nullptr;
    decltype(&MagickRelinquishMemory) relinquish = nullptr;
};

template <typename F>
bool find(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Loaded once; null when the library is missing or lacks a call.
const magick_calls* magick() {
    static const magick_calls* loaded = []() -> const magick_calls* {
        void* library = dlopen("libMagickWand-6.Q16.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static magick_calls calls;
        bool all = find(library, "MagickWandGenesis", calls.genesis) &&
                   find(library, "MagickSetResourceLimit", calls.set_limit) &&
                   find(library, "NewMagickWand", calls.new_wand) &&
                   find(library, "DestroyMagickWand", calls.destroy_wand) &&
                   find(library, "MagickSetFormat", calls.set_format) &&
                   find(library, "MagickReadImageBlob", calls.read_blob) &&
                   find(library, "MagickSetFirstIterator", calls.first_picture) &&
                   find(library, "MagickGetImage", calls.picture) &&
                   find(library, "MagickSetImageFormat", calls.set_image_format) &&
                   find(library, "MagickGetImageBlob", calls.image_blob) &&
                   find(library, "MagickRelinquishMemory", calls.relinquish);
        if (!all) return nullptr;
        calls.genesis();
        calls.set_limit(ThreadResource, 1);
        calls.set_limit(DiskResource, 0);
        calls.set_limit(WidthResource, 32768);
        calls.set_limit(HeightResource, 32768);
        calls.set_limit(AreaResource, 256ull << 20);
        calls.set_limit(MemoryResource, 2ull << 30);
        calls.set_limit(MapResource, 2ull << 30);
        calls.set_limit(TimeResource, 120);
        calls.set_limit(ListLengthResource, 64);
        return &calls;
    }();
    return loaded;
}
} // namespace

bool host_image_to_png(std::string_view image, const char* format, std::string& png) {
    const magick_calls* m = magick();
    if (!m || image.empty()) return false;
    MagickWand* wand = m->new_wand();
    if (!wand) return false;
    bool done = m->set_format(wand, format) == MagickTrue &&
                m->read_blob(wand, image.data(), image.size()) == MagickTrue;
    // A file of several pictures (pages, layers) gives its first.
    MagickWand* first = nullptr;
    if (done) {
        m->first_picture(wand);
        first = m->picture(wand);
        done = first != nullptr;
    }
    if (done) {
        size_t length = 0;
        unsigned char* bytes = nullptr;
        // The blob takes the wand's format, which reading set to the input's.
        done = m->set_format(first, "PNG") == MagickTrue &&
               m->set_image_format(first, "PNG") == MagickTrue &&
               (bytes = m->image_blob(first, &length)) != nullptr && length > 0;
        if (done) png.assign(reinterpret_cast<const char*>(bytes), length);
        if (bytes) m->relinquish(bytes);
    }
    if (first) m->destroy_wand(first);
    m->destroy_wand(wand);
    return done;
}

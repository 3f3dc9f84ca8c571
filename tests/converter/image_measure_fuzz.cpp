// Fuzzes the reading of image headers: any bytes, as a file of each format the
// converter turns into PNG. Nothing may crash or read outside the file, a size found
// is one of a picture (both sides above 0), and its refusal, if any, fits a row.
#include "converter/image_measure.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size);
    auto read = [&](int64_t offset, size_t count) -> std::string {
        if (offset < 0 || static_cast<size_t>(offset) >= file.size()) return "";
        return file.substr(static_cast<size_t>(offset), count);
    };
    for (const char* format :
         {"TIFF", "BMP", "GIF", "PNM", "PSD", "SGI", "DDS", "WEBP", "TGA", "PCX"}) {
        std::optional<image_size> measured =
            measure_image(format, read, static_cast<int64_t>(file.size()));
        if (!measured) continue;
        if (measured->width <= 0 || measured->height <= 0) std::abort();
        if (image_size_refusal(*measured, {}).size() > 45) std::abort();
    }
    return 0;
}

// The image helper: a small program of its own that turns one image into PNG and
// ends, started by the converter for each image that needs it. Whatever the image
// does to the decoder here (a fatal error and its exit handlers, a crash, a loop, a
// bomb of memory) ends this process alone, within the limits the converter set.
//
//   quillform-image-helper FORMAT WIDEST MOST_PIXELS MEMORY LARGEST_PNG SECONDS
//                          CACHE_PARENT CONVERTER_PID
//
// Descriptor 0 is the image (a regular file), 1 the PNG file to write, 3 the status
// pipe; the helper writes a line there for each step ("size W H", then "ok", or one
// line that says why not) and ends with status 0 however the image went. MEMORY caps
// the address space, LARGEST_PNG the output, SECONDS the processor time; the pixels
// that do not fit in memory go to a disk cache in a private directory made inside
// CACHE_PARENT, removed at the end. The helper dies with the converter's thread that
// started it.
#include "converter/host_image_magick.h"
#include "converter/image_measure.h"
#include "converter/png_encoding.h"
#include "runtime/files/host_files.h"
#include "runtime/program/work_directory.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int image_handle = 0, png_handle = 1, status_handle = 3;

// The private directory of the disk cache, fixed before the library runs.
char cache_directory[4096] = "";

void say(const std::string& line) {
    std::string text = line + "\n";
    for (size_t done = 0; done < text.size();) {
        ssize_t put = write(status_handle, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        done += static_cast<size_t>(put);
    }
}

void remove_cache() {
    if (cache_directory[0] == '\0') return;
    os_remove_directory_with_files(cache_directory);
    cache_directory[0] = '\0';
}

[[noreturn]] void finish(const std::string& line) {
    remove_cache();
    say(line);
    _exit(0);
}

void on_fatal() {
    finish("fatal");
}

bool whole_number(const char* text, int64_t& value) {
    char* end = nullptr;
    errno = 0;
    long long read = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || read < 0) return false;
    value = read;
    return true;
}

void limit(int resource, int64_t soft, int64_t hard) {
    rlimit value{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
    setrlimit(resource, &value);
}

// A private directory for the disk cache, made as the converter's work directories
// are (the same function), so that one left by a helper killed outright is removed
// later.
void make_cache(const char* parent) {
    std::string problem;
    std::string path = make_private_directory(parent, "quillform", problem);
    if (path.empty()) return;
    if (path.size() >= sizeof cache_directory) {
        os_remove_directory_with_files(path.c_str());
        return;
    }
    std::memcpy(cache_directory, path.c_str(), path.size() + 1);
    // Where ImageMagick makes its temporary files.
    setenv("MAGICK_TEMPORARY_PATH", cache_directory, 1);
    setenv("TMPDIR", cache_directory, 1);
}

std::string image_bytes_at(int64_t offset, size_t count) {
    std::string bytes(count, '\0');
    size_t done = 0;
    while (done < count) {
        ssize_t got = pread(image_handle, bytes.data() + done, count - done,
                            static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

bool write_png_bytes(std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t put = write(png_handle, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 9) return 2;
    int64_t widest = 0, most_pixels = 0, memory = 0, largest_png = 0, seconds = 0, converter = 0;
    if (!whole_number(argv[2], widest) || !whole_number(argv[3], most_pixels) ||
        !whole_number(argv[4], memory) || !whole_number(argv[5], largest_png) ||
        !whole_number(argv[6], seconds) || !whole_number(argv[8], converter))
        return 2;
    // Dies with the converter: a run that ends (or is killed) takes its helper along.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != static_cast<pid_t>(converter)) return 2;
    close_range(status_handle + 1, ~0u, 0);
    limit(RLIMIT_CORE, 0, 0);
    limit(RLIMIT_AS, memory, memory);
    limit(RLIMIT_FSIZE, largest_png, largest_png);
    limit(RLIMIT_CPU, seconds + 1, seconds + 2);
    // A PNG past its limit is a failed write, not a signal that ends the helper.
    signal(SIGXFSZ, SIG_IGN);

    struct stat info;
    if (fstat(image_handle, &info) != 0 || !S_ISREG(info.st_mode)) finish("undecodable");
    std::optional<image_size> size = measure_image(argv[1], image_bytes_at, info.st_size);
    if (!size) finish("unmeasurable");
    say("size " + std::to_string(size->width) + " " + std::to_string(size->height));
    image_pixel_limits pixel_limits{widest, most_pixels};
    std::string refusal = image_size_refusal(*size, pixel_limits);
    if (!refusal.empty()) finish("refused " + refusal);

    make_cache(argv[7]);
    // Pixels beyond a quarter of the address space go to the disk cache; one picture
    // of 16-bit RGBA at the most pixels allowed fits in the cache twice over.
    magick_limits limits{widest, most_pixels, memory / 4, most_pixels * 8 * 2, seconds};
    magick_outcome started = magick_start(limits, on_fatal);
    if (started != magick_outcome::decoded) finish("nolibrary");
    magick_picture picture;
    switch (magick_read_first(image_handle, argv[1], picture)) {
    case magick_outcome::decoded: break;
    case magick_outcome::too_large: finish("toolarge");
    default: finish("undecodable");
    }
    // The decoder may have found a larger picture than the header said.
    refusal = image_size_refusal({picture.width, picture.height}, pixel_limits);
    if (!refusal.empty()) finish("refused " + refusal);

    png_encoder encoder;
    int channels = picture.alpha ? 4 : 3, depth = picture.deep ? 16 : 8;
    if (!png_begin(encoder, write_png_bytes, static_cast<uint32_t>(picture.width),
                   static_cast<uint32_t>(picture.height), channels, depth))
        finish("output");
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * channels * depth / 8);
    for (int64_t y = 0; y < picture.height; ++y) {
        if (!magick_row(y, row.data())) finish("undecodable");
        if (!png_row(encoder, row.data())) finish("output");
    }
    if (!png_end(encoder)) finish("output");
    finish("ok");
}

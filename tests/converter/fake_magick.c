/* A stand-in for ImageMagick's MagickWand library, under its name
 * (libMagickWand-6.Q16.so.6), for the tests of what the converter does when the
 * library misbehaves. Put first on LD_LIBRARY_PATH, it is what a dlopen of that name
 * finds. FAKE_MAGICK says what reading an image does:
 *   exit   ends the process with exit(1), as the library's own fatal errors do
 *   fatal  calls the fatal-error handler set with SetFatalErrorHandler (exit(1)
 *          when none was set, as the library's default handler does)
 *   abort  crashes with abort()
 *   hang   never returns
 *   (else) gives a picture of 2 x 2 red pixels
 * Only the calls the converter makes are here, with the real ones' signatures in
 * spirit: pointers and integers. */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef void (*handler)(int, const char*, const char*);
static handler fatal_handler = 0;

static int misbehave(void) {
    const char* mode = getenv("FAKE_MAGICK");
    if (!mode) return 0;
    if (!strcmp(mode, "exit")) exit(1);
    if (!strcmp(mode, "fatal")) {
        if (fatal_handler) fatal_handler(700, "TimeLimitExceeded", "fake");
        exit(1);
    }
    if (!strcmp(mode, "abort")) abort();
    if (!strcmp(mode, "hang"))
        for (;;) pause();
    return 0;
}

static int wand_object;

void MagickWandGenesis(void) {}
int MagickSetResourceLimit(int type, unsigned long long limit) {
    (void)type;
    (void)limit;
    return 1;
}
handler SetFatalErrorHandler(handler h) {
    handler before = fatal_handler;
    fatal_handler = h;
    return before;
}
handler SetErrorHandler(handler h) {
    (void)h;
    return 0;
}
handler SetWarningHandler(handler h) {
    (void)h;
    return 0;
}
void* NewMagickWand(void) {
    return &wand_object;
}
void* DestroyMagickWand(void* wand) {
    (void)wand;
    return 0;
}
int MagickSetFilename(void* wand, const char* name) {
    (void)wand;
    (void)name;
    return 1;
}
int MagickSetOption(void* wand, const char* key, const char* value) {
    (void)wand;
    (void)key;
    (void)value;
    return 1;
}
int MagickSetFormat(void* wand, const char* format) {
    (void)wand;
    (void)format;
    return 1;
}
int MagickReadImageFile(void* wand, void* file) {
    (void)wand;
    (void)file;
    misbehave();
    return 1;
}
int MagickReadImageBlob(void* wand, const void* blob, size_t length) {
    (void)wand;
    (void)blob;
    (void)length;
    misbehave();
    return 1;
}
char* MagickGetException(void* wand, int* severity) {
    (void)wand;
    *severity = 0;
    return 0;
}
void* MagickRelinquishMemory(void* memory) {
    free(memory);
    return 0;
}
void MagickSetFirstIterator(void* wand) {
    (void)wand;
}
void* MagickGetImage(void* wand) {
    return wand;
}
int MagickSetImageFormat(void* wand, const char* format) {
    (void)wand;
    (void)format;
    return 1;
}
unsigned char* MagickGetImageBlob(void* wand, size_t* length) {
    (void)wand;
    /* Not a PNG: enough for a converter that only writes the bytes. */
    unsigned char* bytes = malloc(8);
    memcpy(bytes, "\x89PNG\r\n\x1A\n", 8);
    *length = 8;
    return bytes;
}
size_t MagickGetImageWidth(void* wand) {
    (void)wand;
    return 2;
}
size_t MagickGetImageHeight(void* wand) {
    (void)wand;
    return 2;
}
size_t MagickGetImageDepth(void* wand) {
    (void)wand;
    return 8;
}
int MagickGetImageAlphaChannel(void* wand) {
    (void)wand;
    return 0;
}
int MagickGetImageColorspace(void* wand) {
    (void)wand;
    return 13; /* sRGBColorspace */
}
int MagickTransformImageColorspace(void* wand, int space) {
    (void)wand;
    (void)space;
    return 1;
}
int MagickExportImagePixels(void* wand, long x, long y, size_t columns, size_t rows,
                            const char* map, int storage, void* pixels) {
    (void)wand;
    (void)x;
    (void)y;
    (void)storage;
    size_t channels = strlen(map), i;
    unsigned char* out = pixels;
    for (i = 0; i < columns * rows * channels; ++i) out[i] = i % channels == 0 ? 255 : 0;
    return 1;
}

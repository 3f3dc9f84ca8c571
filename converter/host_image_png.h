// Turning a texture image that VRML viewers cannot read into PNG, through Debian's
// ImageMagick library. The library is loaded the first time an image needs it, so a
// run without such an image starts as fast as one without the library.
#pragma once
#include <string>
#include <string_view>

// The PNG bytes of the first picture in `image`, which holds a file of the given
// ImageMagick format ("TIFF", "TGA", ...); the alpha channel is kept. False when the
// library cannot be loaded or the image cannot be decoded.
bool host_image_to_png(std::string_view image, const char* format, std::string& png);

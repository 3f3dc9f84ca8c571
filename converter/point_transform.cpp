// The scale and the quarter turn of Z-up models, and the text of a written point.
#include "converter/point_transform.h"

#include "runtime/strings/shortest_float_text.h"

#include <cmath>

namespace {
// (x, y, z) turned from Z up to Y up: (x, z, -y).
void turn_to_y_up(double xyz[3]) {
    double y = xyz[1];
    xyz[1] = xyz[2];
    xyz[2] = -y;
}

bool to_single(const double in[3], float out[3]) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(in[i])) return false;
        float value = static_cast<float>(in[i]);
        if (!std::isfinite(value)) return false;
        out[i] = value == 0 ? 0.0f : value;
    }
    return true;
}
} // namespace

bool transform_point(const conversion_options& options, const double in[3], float out[3]) {
    double xyz[3] = {in[0] * options.scale, in[1] * options.scale, in[2] * options.scale};
    if (options.z_up) turn_to_y_up(xyz);
    return to_single(xyz, out);
}

bool transform_normal(const conversion_options& options, const double in[3], float out[3]) {
    double xyz[3] = {in[0], in[1], in[2]};
    if (options.z_up) turn_to_y_up(xyz);
    return to_single(xyz, out);
}

size_t point_text(const float xyz[3], char* out) {
    size_t length = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out[length++] = ' ';
        length += shortest_float_text(xyz[i], out + length);
    }
    return length;
}

std::string point_string(const float xyz[3]) {
    char text[point_text_room];
    return std::string(text, point_text(xyz, text));
}

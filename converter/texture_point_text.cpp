// Texture point lines: the picture route, and the direct one for values that fit.
#include "converter/texture_point_text.h"

#include "runtime/strings/digit_point_field.h"
#include "runtime/strings/picture_format.h"
#include "runtime/strings/rt_string.h"

#include <algorithm>

void texture_point_through_picture(float u, float v, rt_string* output) {
    rt_string* picture = string_new(0, false);
    string_assign(picture, literal("#.#### #.####,"));
    int32_t position = format_single(picture, u, 0, output);
    format_single(picture, v, position, output);
    string_release(picture);
    // The output is this line's own string: its marks go in place.
    uint8_t* end = std::remove(output->text, output->text + output->length, '%');
    output->length = static_cast<int32_t>(end - output->text);
}

namespace {
// One field's text without its overflow mark; returns the end, or null when the value
// needs the picture route.
char* field_text(float value, char* out) {
    char field[digit_point_four_capacity];
    int32_t length = single_in_digit_point_four(value, field);
    if (length == 0) return nullptr;
    return std::remove_copy(field, field + length, out, '%');
}
} // namespace

int32_t plain_texture_point(float u, float v, char* text) {
    char* out = field_text(u, text);
    if (!out) return 0;
    *out++ = ' ';
    out = field_text(v, out);
    if (!out) return 0;
    *out++ = ',';
    return static_cast<int32_t>(out - text);
}

// Texture point lines: each field placed directly for two finite values, or the whole
// line through formatted output.
#include "converter/texture_point_text.h"

#include "runtime/core/rt_error.h"
#include "runtime/strings/picture_field.h"
#include "runtime/strings/picture_format.h"
#include "runtime/strings/rt_string.h"

#include <algorithm>
#include <cmath>

bool texture_point_shortcut_on = true;

void texture_point_line(float u, float v, std::string& line) {
    line.clear();
    // Two finite values fill the picture's two fields with the literals known: the
    // walk through the picture and its strings are left out. The 2M-triangle grid of
    // tests/bench/floor_bench.sh (1,002,001 texture points) converts in 0.94 s instead
    // of 1.04 (medians of 7 runs taking turns, pinned).
    if (pending_error == 0 && std::isfinite(u) && std::isfinite(v) && texture_point_shortcut_on) {
        render_single_field(digit_point_four, u, line);
        line += ' ';
        render_single_field(digit_point_four, v, line);
        line += ',';
    } else {
        rt_string* picture = string_new(0, false);
        string_assign(picture, literal("#.#### #.####,"));
        rt_string* output = string_new(0, false);
        int32_t position = format_single(picture, u, 0, output);
        format_single(picture, v, position, output);
        line.assign(view_of(output));
        string_release(output);
        string_release(picture);
    }
    line.erase(std::remove(line.begin(), line.end(), '%'), line.end());
}

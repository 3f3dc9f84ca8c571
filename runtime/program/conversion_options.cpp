// The run's conversion options: written once before the program thread starts (the
// thread's start orders that write before every read), read by the converter.
#include "runtime/program/conversion_options.h"

namespace {
conversion_options options_in_force;
} // namespace

void set_conversion_options(const conversion_options& options) {
    options_in_force = options;
}

const conversion_options& requested_conversion() {
    return options_in_force;
}

// The work directory setting.
#include "runtime/program/work_directory.h"

namespace {
std::string current_work_directory;
} // namespace

void set_work_directory(const std::string& directory) {
    current_work_directory = directory;
}

// Returns a reference to the setting itself, so a later set_work_directory changes what a holder
// sees.
const std::string& work_directory() {
    return current_work_directory;
}

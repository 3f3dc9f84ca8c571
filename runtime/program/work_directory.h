// Where the program's work files go: the current directory (empty, the default), or
// a private directory of a batch run. Set before the program thread starts, read by
// it afterwards.
#pragma once
#include <string>

// `directory` in code page 437 (the program's text), ending in "/", or empty.
void set_work_directory(const std::string& directory);
const std::string& work_directory();

// picture_diff: the share of a model's pixels that differ between two renderings.
#include "tests/pictures/picture_compare.h"

#include <iostream>

int main(int argc, char** argv) {
    return picture_diff_main(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

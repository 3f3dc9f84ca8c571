// Entry point of every unit test program: the runtime's pools are prepared once,
// message boxes are answered by the tests, death tests re-run the program so that
// each starts single-threaded, and images are converted by this tree's helper.
#include "tests/test_support.h"

#include "converter/host_image_png.h"
#include "runtime/core/static_pool.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static_pool_init();
    string_pool_init();
    answer_boxes_from_script();
    host_set_image_helper(QF_TEST_IMAGE_HELPER);
    return RUN_ALL_TESTS();
}

// Host process services: the executable's directory and the static pool.
#include "runtime/core/host_process.h"
#include "runtime/core/static_pool.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
TEST(executable_directory, cut_at_the_last_slash_only) {
    struct row {
        const char* path;
        const char* directory;
    } rows[] = {
        {"/opt/quillform/bin/quillform", "/opt/quillform/bin"},
        {"/quillform", "/"},
        {"/odd:dir/back\\slash/quillform", "/odd:dir/back\\slash"},
        {"C:quillform", "C:quillform"}, // no separator: the change of directory fails
        {"", ""},
    };
    for (const row& r : rows) EXPECT_EQ(executable_directory(r.path), r.directory) << r.path;
}

TEST(host_process, executable_path_names_this_test_program) {
    std::string path = host_executable_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("frame_tests"), std::string::npos) << path;
}

TEST(static_alloc, zeroed_aligned_and_lasting_across_blocks) {
    auto* first = static_cast<unsigned char*>(static_alloc(3));
    auto* second = static_cast<unsigned char*>(static_alloc(8));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % alignof(std::max_align_t), 0u);
    EXPECT_GE(second - first, 3);
    first[0] = 42;
    // Larger than what is left of any block: a new block, earlier ones stay.
    auto* big = static_cast<unsigned char*>(static_alloc(3u << 20));
    for (size_t i = 0; i < (3u << 20); i += 4096) ASSERT_EQ(big[i], 0) << i;
    EXPECT_EQ(first[0], 42);
}
} // namespace

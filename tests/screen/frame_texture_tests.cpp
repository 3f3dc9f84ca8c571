// Uploading a frame when the driver refuses sizes: the padded copy, the mipmaps,
// the messages; and the texture coordinates of the frame's edges.
#include "runtime/screen/frame_texture.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

namespace {
// A driver that takes what `accepts` allows; the sizes it was offered are kept.
std::vector<texture_size> offered;
// fake_upload has no parameter for the case being run, so the test stores that case's rule here
// before it calls upload_frame. The pointer is null until then.
bool (*accepts)(int32_t width, int32_t height);
// What fake_mipmaps returns for the case being run. The table pairs 0 with success and 1285 with
// failure.
int32_t mipmap_result;

bool fake_upload(int32_t width, int32_t height, const uint32_t*) {
    // The size is noted before the verdict, so refused offers count too.
    offered.push_back({width, height});
    return accepts(width, height);
}
int32_t fake_mipmaps(int32_t, int32_t, const uint32_t*) {
    return mipmap_result;
}

// w & (w - 1) clears the lowest set bit, so the result is 0 when at most one bit was set: 1024 &
// 1023 is 0, but 640 & 639 is 512.
bool powers_of_two(int32_t w, int32_t h) {
    return (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
}

struct upload_case {
    const char* label;
    bool (*accepts)(int32_t, int32_t);
    int32_t mipmap_result;
    bool made;
    // Counts calls of fake_upload; the mipmap call is not among them.
    int32_t offers;
    texture_size size;
};

// A refused 640 by 400 leads to a second offer of 1024 by 512, the next power of two in each
// direction. When that is refused as well, the size reported is 640 by 400 again.
const upload_case upload_cases[] = {
    {"any size", [](int32_t, int32_t) { return true; }, 0, true, 1, {640, 400}},
    {"powers of two only: padded", powers_of_two, 0, true, 2, {1024, 512}},
    {"no plain upload: mipmaps", [](int32_t, int32_t) { return false; }, 0, true, 2, {640, 400}},
    {"nothing", [](int32_t, int32_t) { return false; }, 1285, false, 2, {640, 400}},
};

TEST(frame_texture, falls_back_to_padding_then_mipmaps) {
    std::vector<uint32_t> frame(640 * 400, 0xFF0000AA), padding;
    for (const upload_case& c : upload_cases) {
        SCOPED_TRACE(c.label);
        reset_boxes();
        // The list outlives a case. Without this the second case would count 3 offers instead of
        // 2.
        offered.clear();
        accepts = c.accepts;
        mipmap_result = c.mipmap_result;
        texture_size size{};
        EXPECT_EQ(upload_frame({fake_upload, fake_mipmaps}, frame.data(), 640, 400, padding, size),
                  c.made);
        EXPECT_EQ(static_cast<int32_t>(offered.size()), c.offers);
        EXPECT_EQ(size.width, c.size.width);
        EXPECT_EQ(size.height, c.size.height);
        if (c.made) {
            EXPECT_TRUE(shown_boxes().empty());
        } else {
            // An ASSERT, because the lines below index both boxes and must not run when there are
            // fewer.
            ASSERT_EQ(shown_boxes().size(), 2u);
            EXPECT_EQ(shown_boxes()[0].text, "gluBuild2DMipmaps failed");
            EXPECT_EQ(shown_boxes()[1].text, "1285");
            EXPECT_EQ(shown_boxes()[1].title, "Alert");
        }
    }
}

TEST(frame_texture, padding_repeats_the_last_column_and_row_once) {
    // 5 x 3 pixels numbered 1 to 15, row by row, in an 8 x 4 buffer.
    std::vector<uint32_t> frame(15), padded;
    // Numbering starts at 1 so that a 0 in the result can mean nothing but filler.
    for (uint32_t i = 0; i < 15; ++i) frame[i] = i + 1;
    texture_size size{};
    pad_to_power_of_two(frame.data(), 5, 3, padded, size);
    EXPECT_EQ(size.width, 8);
    EXPECT_EQ(size.height, 4);
    // Rows are 8 wide. Column 5 repeats column 4 and row 3 repeats row 2, while columns 6 and 7
    // stay 0: one repeated texel per edge, not a fill up to the border.
    const std::vector<uint32_t> expected = {
        1,  2,  3,  4,  5,  5,  0, 0, //
        6,  7,  8,  9,  10, 10, 0, 0, //
        11, 12, 13, 14, 15, 15, 0, 0, //
        11, 12, 13, 14, 15, 15, 0, 0, //
    };
    EXPECT_EQ(padded, expected);
}

TEST(frame_texture, coordinates_stay_inside_the_outer_texels) {
    // Each edge lies 0.01 texel inside the frame, and the divisor is the texture's size, not the
    // frame's. In the padded texture the right edge is therefore 639.99 / 1024, about 0.625, which
    // leaves the padding out.
    texture_span plain = frame_texture_span(640, 400, {640, 400});
    EXPECT_FLOAT_EQ(plain.left, 0.01f / 640);
    EXPECT_FLOAT_EQ(plain.right, 639.99f / 640);
    EXPECT_FLOAT_EQ(plain.top, 0.01f / 400);
    EXPECT_FLOAT_EQ(plain.bottom, 399.99f / 400);
    texture_span padded = frame_texture_span(640, 400, {1024, 512});
    EXPECT_FLOAT_EQ(padded.right, 639.99f / 1024);
    EXPECT_FLOAT_EQ(padded.bottom, 399.99f / 512);
}
} // namespace

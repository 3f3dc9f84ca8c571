// The pixel comparison of two renderings, on small made-up pictures whose answers are
// known, and the picture_diff command line around it.
#include "tests/pictures/picture_compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
// A picture one row high, one pixel per colour.
rgb_picture row_of(std::vector<rgb_colour> colours) {
    // The width is the number of colours, so rgb has to end with three bytes for each: two colours
    // make a 2x1 picture of six bytes.
    rgb_picture picture{int(colours.size()), 1, {}};
    for (const rgb_colour& c : colours) {
        // A value above 255 would wrap in the conversion, so the colours in these tests stay
        // within 0 to 255.
        picture.rgb.push_back(uint8_t(c.r));
        picture.rgb.push_back(uint8_t(c.g));
        picture.rgb.push_back(uint8_t(c.b));
    }
    return picture;
}

// The largest differences expected below hold for a background of 26 in each channel: red against
// it gives 200 - 26 = 174, white gives 255 - 26 = 229. A change of viewer_background changes those
// figures.
constexpr rgb_colour bg = viewer_background;
constexpr rgb_colour red{200, 0, 0}, blue{0, 0, 200}, white{255, 255, 255};

// A pixel counts as model unless both pictures show exactly the background there. It differs when
// some channel is more than 25 apart, or when just one picture shows the background. In the mixed
// row the first pixel is left out, the third goes from red to blue and the fourth from background
// to white: four are model, two differ, and the largest difference is 229.
TEST(picture_compare, counts_model_pixels_and_those_that_differ) {
    struct row {
        const char* label;
        std::vector<rgb_colour> a, b;
        long model, differing;
        int largest;
    } rows[] = {
        {"same model pixel", {red, bg}, {red, bg}, 1, 0, 0},
        {"background in both is not the model", {bg, bg}, {bg, bg}, 0, 0, 0},
        {"25 of 255 is within tolerance", {{100, 100, 100}}, {{125, 100, 100}}, 1, 0, 25},
        {"26 of 255 differs", {{100, 100, 100}}, {{126, 100, 100}}, 1, 1, 26},
        {"a lower value differs too", {{100, 100, 100}}, {{100, 100, 74}}, 1, 1, 26},
        {"one channel alone decides", {{10, 200, 30}}, {{10, 200, 60}}, 1, 1, 30},
        // 20 in each channel is 34.6 as a distance, yet no channel is beyond 25.
        {"channels are judged apart", {{100, 100, 100}}, {{120, 120, 120}}, 1, 0, 20},
        {"model in the first picture only", {red}, {bg}, 1, 1, 174},
        {"model in the second picture only", {bg}, {blue}, 1, 1, 174},
        {"near the background is the model", {{27, 26, 26}}, {bg}, 1, 1, 1},
        // A black part drawn in one picture and missing in the other is within the
        // tolerance of the background's grey, and differs all the same.
        {"a dark part drawn in one only", {{10, 10, 10}, bg}, {bg, {26, 26, 40}}, 2, 2, 16},
        {"a dark part drawn in both", {{10, 10, 10}}, {{12, 10, 10}}, 1, 0, 2},
        {"mixed row", {bg, red, red, bg, white}, {bg, red, blue, white, white}, 4, 2, 229},
    };
    for (const row& r : rows) {
        picture_difference difference = compare_pictures(row_of(r.a), row_of(r.b));
        EXPECT_EQ(difference.model_pixels, r.model) << r.label;
        EXPECT_EQ(difference.differing_pixels, r.differing) << r.label;
        EXPECT_EQ(difference.largest_difference, r.largest) << r.label;
    }
}

TEST(picture_compare, background_and_tolerance_can_be_chosen) {
    // On black, the first pixel is background in both and drops out. The second is 60 apart in
    // red, beyond the default 25, and the third agrees: two model pixels, one differing.
    rgb_picture a = row_of({{0, 0, 0}, {10, 0, 0}, {50, 50, 50}});
    rgb_picture b = row_of({{0, 0, 0}, {70, 0, 0}, {50, 50, 50}});
    picture_difference on_black = compare_pictures(a, b, {0, 0, 0});
    EXPECT_EQ(on_black.model_pixels, 2);
    EXPECT_EQ(on_black.differing_pixels, 1);
    // The tolerance is inclusive: 70 - 10 = 60 is not beyond 60.
    picture_difference loose = compare_pictures(a, b, {0, 0, 0}, 60);
    EXPECT_EQ(loose.differing_pixels, 0);
    EXPECT_EQ(compare_pictures(a, b).model_pixels, 3); // on the viewer's grey, none is background
    // Each channel is held against its own: the same values in another order are the model.
    rgb_picture mixed = row_of({{10, 20, 30}, {30, 20, 10}, {10, 30, 20}});
    EXPECT_EQ(compare_pictures(mixed, mixed, {10, 20, 30}).model_pixels, 2);
}

// The share is of the model pixels, not of the whole picture: 1 of 4 gives 25. With no model pixel
// the answer is 0 instead of a division by zero.
TEST(picture_compare, percent_of_the_model) {
    EXPECT_DOUBLE_EQ(differing_percent({4, 1, 0}), 25.0);
    EXPECT_DOUBLE_EQ(differing_percent({3, 3, 0}), 100.0);
    EXPECT_DOUBLE_EQ(differing_percent({0, 0, 0}), 0.0);
}

TEST(picture_compare, mask_marks_what_differs) {
    // One pixel of each sort: background in both turns black, model that agrees turns grey 96, and
    // a pixel that differs turns full red.
    rgb_picture mask = difference_mask(row_of({bg, red, red}), row_of({bg, red, blue}));
    EXPECT_EQ(mask.rgb, (std::vector<uint8_t>{0, 0, 0, 96, 96, 96, 255, 0, 0}));
}

// The header's fields may be parted by blanks, tabs, line ends and comments; the pixels follow the
// single line end after 255. A 2x1 picture needs six bytes, so three are cut short. None of the
// pixel bytes is zero, since a zero would end the C string appended to the header.
TEST(picture_compare, reads_binary_ppm) {
    struct row {
        const char* label;
        std::string text;
        bool good;
        const char* error;
    } rows[] = {
        {"plain", std::string("P6\n2 1\n255\n") + "\x01\x02\x03\x04\x05\x06", true, ""},
        {"comments and blanks",
         std::string("P6 # made by hand\n 2\t1 # size\n255\n") + "\x01\x02\x03\x04\x05\x06", true,
         ""},
        {"text PPM", "P3\n1 1\n255\n1 2 3\n", false, "not a binary PPM (P6)"},
        {"16 bits", std::string("P6\n1 1\n65535\n") + std::string(6, '\x01'), false,
         "not 8 bits a channel"},
        {"cut short", std::string("P6\n2 1\n255\n") + "\x01\x02\x03", false,
         "the pixels are cut short"},
        {"no size", "P6\n0 1\n255\n", false, "no size, or a size beyond a million"},
        {"absurd size", "P6\n99999999 1\n255\n", false, "no size, or a size beyond a million"},
        {"empty", "", false, "not a binary PPM (P6)"},
    };
    for (const row& r : rows) {
        std::istringstream in(r.text);
        rgb_picture picture;
        std::string error;
        EXPECT_EQ(read_ppm(in, picture, error), r.good) << r.label;
        EXPECT_EQ(error, r.error) << r.label;
        if (r.good) {
            EXPECT_EQ(picture.width, 2) << r.label;
            EXPECT_EQ(picture.rgb, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6})) << r.label;
        }
    }
}

TEST(picture_compare, ppm_round_trip) {
    // The bytes 10 and 32 are a line end and a blank when read as text; among the pixels they have
    // to come back as plain values.
    rgb_picture picture = row_of({red, {10, 32, 255}, bg});
    std::stringstream file;
    write_ppm(file, picture);
    rgb_picture back;
    std::string error;
    ASSERT_TRUE(read_ppm(file, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 1);
    EXPECT_EQ(back.rgb, picture.rgb);
}

// The command on files: its figures, its statuses and its complaints.
class picture_diff_command : public testing::Test {
  protected:
    // A folder of this test's own: the sanitizer trees and other runs of the test
    // may work beside it at the same moment.
    std::string folder;
    std::string path(const std::string& name) const { return folder + "/" + name; }
    void save(const std::string& name, const rgb_picture& picture) const {
        std::ofstream out(path(name), std::ios::binary);
        write_ppm(out, picture);
    }
    void SetUp() override {
        // mkdtemp writes the name it chose over the six X's in place, so it is given the string's
        // own buffer, and folder takes the name only after that.
        std::string name = testing::TempDir() + "picture_diff_XXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        folder = name;
        // Four model pixels; one of them differs.
        save("a.ppm", row_of({bg, red, red, white, blue}));
        save("b.ppm", row_of({bg, red, blue, white, blue}));
        save("empty.ppm", row_of({bg, bg, bg, bg, bg}));
        save("small.ppm", row_of({bg}));
        // The header promises five pixels, 15 bytes, and none follow. The unnamed stream closes at
        // the end of the statement.
        std::ofstream(path("broken.ppm")) << "P6\n5 1\n255\n";
    }
    // rmdir takes only an empty folder, so a file that a new test writes here has to join this
    // list. A listed name that was not made simply fails to be removed.
    void TearDown() override {
        for (const char* name :
             {"a.ppm", "b.ppm", "empty.ppm", "small.ppm", "broken.ppm", "mask.ppm"})
            std::remove(path(name).c_str());
        rmdir(folder.c_str());
    }
};

// Status 0 is a share within the limit, or no limit given; 1 is a share beyond it, or no model to
// judge under a limit; 2 is a bad command line or unusable pictures. One of four model pixels
// differs, 25 percent, so a limit of 25 passes and 24.9 does not.
TEST_F(picture_diff_command, statuses_and_figures) {
    std::string a = path("a.ppm"), b = path("b.ppm"), empty = path("empty.ppm");
    struct row {
        const char* label;
        std::vector<std::string> arguments;
        int status;
        const char* out;
        const char* err;
    } rows[] = {
        {"figures",
         {a, b},
         0,
         "model pixels 4, differing 1 (25.000%), largest channel "
         "difference 200\n",
         ""},
        {"within the limit", {"--limit", "25", a, b}, 0, "differing 1 (25.000%)", ""},
        {"beyond the limit", {"--limit", "24.9", a, b}, 1, "differing 1 (25.000%)", ""},
        {"the same picture", {"--limit", "0", a, a}, 0, "model pixels 4, differing 0", ""},
        {"nothing shows the model",
         {"--limit", "1", empty, empty},
         1,
         "model pixels 0",
         "no pixel shows the model"},
        {"another background",
         {"--background", "255,255,255", empty, empty},
         0,
         "model pixels 5, differing 0",
         ""},
        {"no pictures", {}, 2, "", "usage: picture_diff"},
        {"one picture", {a}, 2, "", "usage: picture_diff"},
        {"three pictures", {a, b, a}, 2, "", "usage: picture_diff"},
        {"unknown option", {"--fast", a, b}, 2, "", "usage: picture_diff"},
        {"colour of two parts", {"--background", "1,2", a, b}, 2, "", "usage: picture_diff"},
        {"colour out of range", {"--background", "1,2,256", a, b}, 2, "", "usage: picture_diff"},
        {"limit not a number", {"--limit", "one", a, b}, 2, "", "usage: picture_diff"},
        {"limit without a value", {a, b, "--limit"}, 2, "", "usage: picture_diff"},
        {"missing file", {a, path("none.ppm")}, 2, "", "none.ppm: cannot be opened"},
        {"broken file", {path("broken.ppm"), b}, 2, "", "broken.ppm: the pixels are cut short"},
        {"sizes differ", {a, path("small.ppm")}, 2, "", "differ in size (5x1 and 1x1)"},
    };
    for (const row& r : rows) {
        std::ostringstream out, err;
        EXPECT_EQ(picture_diff_main(r.arguments, out, err), r.status) << r.label;
        EXPECT_NE(out.str().find(r.out), std::string::npos) << r.label << ": " << out.str();
        EXPECT_NE(err.str().find(r.err), std::string::npos) << r.label << ": " << err.str();
        // An empty text is found in any output, so the search above proves nothing for it; output
        // expected to be empty is compared whole.
        if (r.out[0] == '\0') {
            EXPECT_EQ(out.str(), "") << r.label;
        }
        if (r.err[0] == '\0') {
            EXPECT_EQ(err.str(), "") << r.label;
        }
    }
}

TEST_F(picture_diff_command, writes_the_mask) {
    std::ostringstream out, err;
    ASSERT_EQ(
        picture_diff_main({"--mask", path("mask.ppm"), path("a.ppm"), path("b.ppm")}, out, err), 0)
        << err.str();
    std::ifstream in(path("mask.ppm"), std::ios::binary);
    rgb_picture mask;
    std::string error;
    ASSERT_TRUE(read_ppm(in, mask, error)) << error;
    EXPECT_EQ(mask.rgb,
              (std::vector<uint8_t>{0, 0, 0, 96, 96, 96, 255, 0, 0, 96, 96, 96, 96, 96, 96}));
}
} // namespace

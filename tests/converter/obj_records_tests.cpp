// How the scan rewrites point, texture point and face records, and how it cuts
// polygons into triangles.
#include "converter/obj_records.h"
#include "converter/polygon_triangles.h"
#include "converter/vrml_text.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace {
TEST(obj_records, plain_numbers) {
    // One digit on either side of the point is enough and leading zeros are allowed, but an
    // exponent needs a digit of its own. A field counts only as a whole: "1.2.3" is refused
    // although it starts with a number.
    for (const char* yes : {"0", "-1", "+2.5", "1.", ".5", "1.5e+02", "-3E-7", "007"})
        EXPECT_TRUE(is_plain_number(yes)) << yes;
    for (const char* no : {"", "-", ".", "1e", "1e+", "1]}", "nan", "inf", "0x1F", "1,5", "1.2.3"})
        EXPECT_FALSE(is_plain_number(no)) << no;
}

TEST(obj_records, fields_are_runs_between_blanks_and_tabs) {
    std::string_view text = " \t1/2\t\t 3//4  5 ";
    std::vector<std::string_view> fields;
    size_t at = 0;
    // A field holds at least one character, so an empty one can only mean the end of the text. The
    // position in at is moved on by each call and must start at 0.
    for (std::string_view field; !(field = next_field(text, at)).empty();) fields.push_back(field);
    EXPECT_EQ(fields, (std::vector<std::string_view>{"1/2", "3//4", "5"}));
}

// A field that is no plain number becomes 0 in its own place, so the fields after it keep their
// axes: "0,5 2 3" gives 0 2 3. Missing fields are filled with 0 and those past the third are left
// out.
TEST(obj_records, point_keeps_three_plain_numbers) {
    struct row {
        const char* label;
        const char* text;
        const char* line;
        double x, y, z;
    } rows[] = {
        {"plain", "0 1.5 -2", "0 1.5 -2", 0, 1.5, -2},
        {"text as written", "1.50e+02  -0.000 +3", "1.50e+02 -0.000 +3", 150, 0, 3},
        {"weight dropped", "1 2 3 0.5", "1 2 3", 1, 2, 3},
        {"colour dropped", "1 2 3 0.2 0.4 0.6", "1 2 3", 1, 2, 3},
        {"tab separated", "1\t2\t3", "1 2 3", 1, 2, 3},
        {"not a number", "1]} 2 3", "0 2 3", 0, 2, 3},
        {"decimal comma", "0,5 2 3", "0 2 3", 0, 2, 3},
        {"missing fields", "7", "7 0 0", 7, 0, 0},
    };
    for (const row& r : rows) {
        // The text already in the line shows that the call appends and does not clear. The -9 in
        // each coordinate is expected by no row, so a value left unwritten would be noticed.
        std::string line = "kept ";
        double xyz[3] = {-9, -9, -9};
        append_point_fields(r.text, line, xyz);
        EXPECT_EQ(line, std::string("kept ") + r.line) << r.label;
        EXPECT_EQ(xyz[0], r.x) << r.label;
        EXPECT_EQ(xyz[1], r.y) << r.label;
        EXPECT_EQ(xyz[2], r.z) << r.label;
    }
    // A number in plain form but too large for a double reads as NaN, not as infinity.
    EXPECT_TRUE(std::isnan(plain_number_value("1e999")));
    EXPECT_EQ(plain_number_value("+.5e1"), 5.0);
}

// A point's position is the nearest double of each plain field, however the field is
// written: short fields take a route of their own, which must round the same way.
TEST(obj_records, plain_values_are_the_nearest_doubles) {
    std::mt19937_64 random(15);
    for (int i = 0; i < 200000; ++i) {
        std::string field = random() % 3 == 0 ? "-" : random() % 5 == 0 ? "+" : "";
        // Up to 11 digits before the point and 25 after it, so the fields run from a single digit
        // to far more digits than a double can hold.
        int whole = int(random() % 12), fraction = int(random() % 26);
        for (int d = 0; d < whole; ++d) field += char('0' + random() % 10);
        // With no digits before the point, a point and at least one digit after it are forced, or
        // the field could be empty or a sign alone. With whole 3 and fraction 0 it stays an
        // integer without a point.
        if (fraction > 0 || whole == 0) field += '.';
        for (int d = 0; d < std::max(fraction, whole == 0 ? 1 : 0); ++d)
            field += char('0' + random() % (random() % 4 == 0 ? 1 : 10));
        if (random() % 10 == 0) field += "e" + std::to_string(int(random() % 40) - 20);
        // Guards the generator: a field that is not plain would make the comparison with
        // from_chars below meaningless.
        ASSERT_TRUE(is_plain_number(field)) << field;
        // from_chars takes a leading minus but no plus, so the plus is cut off for the expected
        // value only.
        std::string_view unsigned_part =
            field[0] == '+' ? std::string_view(field).substr(1) : field;
        double expected = 0;
        std::from_chars(unsigned_part.data(), unsigned_part.data() + unsigned_part.size(),
                        expected);
        double value = plain_number_value(field);
        ASSERT_EQ(value, expected) << field;
        // Minus zero equals zero under ==, so the sign of a field such as "-.0" needs a check of
        // its own.
        ASSERT_EQ(std::signbit(value), std::signbit(expected)) << field;
    }
}

// Fields at the edges of the short route (leading zeros before and after the point, 15
// and 16 digits, 22 and 23 places, signs and points alone, bytes after the digits):
// each is kept as written when it is plain, else as "0", and read as the nearest double.
TEST(obj_records, point_fields_at_the_edges_of_the_short_route) {
    const char* fields[] = {"007",
                            "0.",
                            ".5",
                            "+.5",
                            "-0",
                            "-0.000",
                            "000.0001200",
                            "123456789012345",
                            "1234567890123456",
                            "0.000000123456789012345",
                            "0.0000001234567890123456",
                            "0.0000000000000000000001",
                            "0.00000000000000000000001",
                            "1.2.3",
                            "5-",
                            "+",
                            "-",
                            ".",
                            "1e5",
                            "12345678901234567890123"};
    for (const char* field : fields) {
        // The field stands first and third, so the same bytes are read once with a blank after
        // them and once at the very end of the text.
        std::string text = std::string(field) + " 1 " + field;
        std::string line;
        double xyz[3] = {-9, -9, -9};
        append_point_fields(text, line, xyz);
        bool plain = is_plain_number(field);
        std::string kept = plain ? field : "0";
        EXPECT_EQ(line, kept + " 1 " + kept) << field;
        double expected = 0;
        std::string_view digits = field[0] == '+' ? field + 1 : field;
        // Only plain fields are parsed. from_chars would stop early and take 1.2 from "1.2.3" or 5
        // from "5-", while the record function must give 0 for both.
        if (plain) std::from_chars(digits.data(), digits.data() + digits.size(), expected);
        EXPECT_EQ(xyz[0], expected) << field;
        EXPECT_EQ(std::signbit(xyz[0]), std::signbit(expected)) << field;
        EXPECT_EQ(xyz[2], expected) << field;
    }
}

// A bad or missing field turns into 0 and is not skipped: "u 1e-1" gives "0 1e-1", so the second
// number does not slide into first place. A third number is dropped.
TEST(obj_records, texture_point_keeps_two_plain_numbers) {
    struct row {
        const char* text;
        const char* line;
    } rows[] = {
        {"0.25 0.75 0", "0.25 0.75"}, {"\t0.5\t1", "0.5 1"}, {"0.5", "0.5 0"},
        {"0,5 0,5", "0 0"},           {"", "0 0"},           {"u 1e-1", "0 1e-1"},
    };
    for (const row& r : rows) {
        std::string line;
        append_texture_pair(r.text, line);
        EXPECT_EQ(line, r.line) << r.text;
    }
}

TEST(obj_records, face_corners) {
    // Ten points and eight texture points set the limits for the rows. A negative index counts
    // back from the end as total + 1 + index: -1 is point 10, -10 is point 1, and -11 comes to 0
    // and is refused.
    record_counts counts{10, 8};
    struct row {
        const char* label;
        const char* text;
        face_reading reading;
        // A corner without a texture index has texture 1, and its slashes are counted as written,
        // so "2/" gives 2, 1, 1. In a face of fewer than three corners too_few wins over a bad
        // index, and the corner "0" is still listed with vertex 0.
        std::vector<int64_t> vertex_texture_slashes; // three numbers a corner
    } rows[] = {
        {"v/vt", "1/1 2/2 3/3", face_reading::polygon, {1, 1, 1, 2, 2, 1, 3, 3, 1}},
        {"v/vt/vn", "1/2/9 2/3/9 3/4/9", face_reading::polygon, {1, 2, 2, 2, 3, 2, 3, 4, 2}},
        {"v//vn", "1//1\t2//1  3//1", face_reading::polygon, {1, 1, 2, 2, 1, 2, 3, 1, 2}},
        {"v", "4 5 6 7", face_reading::polygon, {4, 1, 0, 5, 1, 0, 6, 1, 0, 7, 1, 0}},
        {"trailing slash", "1/2/ 2/ 3", face_reading::polygon, {1, 2, 2, 2, 1, 1, 3, 1, 0}},
        {"relative", "-1/-1/-1 -10/-8 1/-2", face_reading::polygon, {10, 8, 2, 1, 1, 1, 1, 7, 1}},
        {"plus signs", "1 2 +3", face_reading::polygon, {1, 1, 0, 2, 1, 0, 3, 1, 0}},
        {"plus signs in parts",
         "1/+1 2/1 +3/+008",
         face_reading::polygon,
         {1, 1, 1, 2, 1, 1, 3, 8, 1}},
        {"a long plus-signed index",
         "+0000000000000000000003 1 2",
         face_reading::polygon,
         {3, 1, 0, 1, 1, 0, 2, 1, 0}},
        {"normal not read", "1//x 2//0 3//-99", face_reading::polygon, {1, 1, 2, 2, 1, 2, 3, 1, 2}},
        {"no corners", "", face_reading::too_few, {}},
        {"two corners", "1/1 2/2", face_reading::too_few, {1, 1, 1, 2, 2, 1}},
        {"two corners, one bad", "0 2", face_reading::too_few, {0, 1, 0, 2, 1, 0}},
        {"vertex 0", "0/1 2/2 3/3", face_reading::bad_index, {}},
        {"vertex beyond", "1 2 11", face_reading::bad_index, {}},
        {"texture beyond", "1/9 2/2 3/3", face_reading::bad_index, {}},
        {"relative beyond", "-11 2 3", face_reading::bad_index, {}},
        {"texture 0", "1/0 2/2 3/3", face_reading::bad_index, {}},
        {"not a number", "1/a 2/2 3/3", face_reading::bad_index, {}},
        {"a point", "1.0 2 3", face_reading::bad_index, {}},
        {"empty vertex", "/1 2/2 3/3", face_reading::bad_index, {}},
        {"four parts", "1/1/1/1 2 3", face_reading::bad_index, {}},
        {"beyond 64 bits", "99999999999999999999 2 3", face_reading::bad_index, {}},
        {"a sign alone", "+ 2 3", face_reading::bad_index, {}},
        {"two signs", "+-1 2 3", face_reading::bad_index, {}},
        {"a plus after a minus", "-+1 2 3", face_reading::bad_index, {}},
        {"plus zero", "+0 2 3", face_reading::bad_index, {}},
    };
    // One vector serves all rows, so each call has to replace what the last one left: the row
    // without corners expects an empty list after rows that filled it.
    std::vector<face_corner> corners;
    for (const row& r : rows) {
        EXPECT_EQ(read_face_corners(r.text, counts, corners), r.reading) << r.label;
        if (r.reading == face_reading::bad_index) continue;
        std::vector<int64_t> seen;
        for (const face_corner& c : corners)
            seen.insert(seen.end(), {c.vertex, c.texture, c.slashes});
        EXPECT_EQ(seen, r.vertex_texture_slashes) << r.label;
    }
}

// Corners read as their parts between slashes say, over random corners: each part
// as a whole 64-bit number or not a number at all, resolved against the counts.
TEST(obj_records, corners_read_as_their_parts_say) {
    // A slow second reading to compare with: it splits the field at its slashes and resolves the
    // parts one by one. Texture stays 1 when its part is missing or empty, and a third part is
    // counted as a slash but its content is not looked at.
    auto oracle = [](std::string_view field, const record_counts& counts, face_corner& corner) {
        std::vector<std::string_view> parts;
        for (size_t from = 0;;) {
            size_t slash = field.find('/', from);
            // When no slash is left, slash - from is still a huge count, which substr cuts to the
            // end of the field. A trailing slash therefore gives one more, empty part, and the
            // slash count comes out right.
            parts.push_back(field.substr(from, slash - from));
            if (slash == std::string_view::npos) break;
            from = slash + 1;
        }
        corner.slashes = int32_t(parts.size() - 1);
        corner.texture = 1;
        // The plus is kept when a minus follows it, so that from_chars fails on "+-1"; with the
        // plus removed it would read -1.
        auto resolve = [](std::string_view text, int64_t total, int64_t& index) {
            // One plus sign is a whole number's sign too; from_chars reads only a minus.
            if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
            int64_t value = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The number must fill the whole part: from_chars reads 12 from "12-9" and stops,
            // which is no error to it. A value beyond 64 bits does come back as an error.
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                return false;
            // With 100 points, -9 becomes 92 and -101 becomes 0, which the range test on the next
            // line refuses.
            index = value < 0 ? total + 1 + value : value;
            return value != 0 && index >= 1 && index <= total;
        };
        if (parts.size() > 3 || !resolve(parts[0], counts.points, corner.vertex)) return false;
        return parts.size() < 2 || parts[1].empty() ||
               resolve(parts[1], counts.texture_points, corner.texture);
    };
    std::mt19937 random(21);
    // Pieces are joined without blanks, so "1", "/" and "7" make the corner 1/7, while "12" and
    // "-9" make 12-9, which is no number. The 18-digit piece fits in 64 bits by itself but not
    // with two more digits after it.
    const std::string pieces[] = {
        "1", "7", "0", "-", "+", "/", "x", "12", "99999999999999999999", "123456789012345678",
        "-9"};
    record_counts counts{100, 50};
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        // Three corners of at least one piece each, with no blank inside, so too_few cannot occur
        // here and the result is either polygon or bad_index.
        for (int corner = 0; corner < 3; ++corner) {
            if (corner > 0) text += ' ';
            for (int n = 1 + int(random() % 4); n > 0; --n)
                text += pieces[random() % std::size(pieces)];
        }
        std::vector<face_corner> corners;
        face_reading reading = read_face_corners(text, counts, corners);
        size_t at = 0;
        bool valid = true;
        std::vector<int64_t> expected;
        for (std::string_view field; !(field = next_field(text, at)).empty();) {
            face_corner c;
            valid = oracle(field, counts, c) && valid;
            expected.insert(expected.end(), {c.vertex, c.texture, c.slashes});
        }
        // One bad corner spoils the whole face, however good the other two are.
        ASSERT_EQ(reading, valid ? face_reading::polygon : face_reading::bad_index) << text;
        if (!valid) continue;
        std::vector<int64_t> seen;
        for (const face_corner& c : corners)
            seen.insert(seen.end(), {c.vertex, c.texture, c.slashes});
        ASSERT_EQ(seen, expected) << text;
    }
}

// Faces of mostly plain corners, with now and then what makes a face not plain (a
// sign, a tab, two blanks, a third slash, a long index, a trailing blank): read in one
// pass where they are plain, and the general way otherwise, every face reads as the
// general way reads it, normals included.
TEST(obj_records, plain_corners_read_as_the_general_way) {
    std::mt19937 random(25);
    // The short numbers lie on both sides of the counts below: 49, 50 and 51 around the 49 and 50,
    // and 100 and 101 around the 100. The two long ones fit in 64 bits but are beyond every count.
    const std::string digits[] = {"1",
                                  "7",
                                  "0",
                                  "12",
                                  "49",
                                  "50",
                                  "51",
                                  "100",
                                  "101",
                                  "123456789012345678",
                                  "1234567890123456789"};
    const std::string breaks[] = {"-", "+", "\t", "  ", "/", " ", "x"};
    record_counts counts{100, 50, 49};
    std::vector<face_corner> plain, general;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        // One to six corners, so faces too short to be a polygon are compared as well.
        for (int corner = 0, n = 1 + int(random() % 6); corner < n; ++corner) {
            if (corner > 0) text += ' ';
            text += digits[random() % std::size(digits)];
            int form = int(random() % 4); // v, v/vt, v//vn, v/vt/vn
            // Form 2 skips this line, adds a lone slash and then the last number, as in 7//12.
            // Form 3 takes this line and the last, as in 7/1/12.
            if (form == 1 || form == 3) text += "/" + digits[random() % std::size(digits)];
            if (form == 2) text += "/";
            if (form >= 2) text += "/" + digits[random() % std::size(digits)];
            if (random() % 20 == 0) text += breaks[random() % std::size(breaks)];
        }
        // The switch is global. It is back on before the first assertion, so a failing one, which
        // leaves the test at once, does not leave later tests with the general way only.
        plain_corner_reading = false;
        face_reading expected = read_face_corners(text, counts, general);
        plain_corner_reading = true;
        ASSERT_EQ(read_face_corners(text, counts, plain), expected) << text;
        // The number of corners must agree even for a refused face; only their contents are left
        // out of the comparison then.
        ASSERT_EQ(plain.size(), general.size()) << text;
        if (expected == face_reading::bad_index) continue;
        for (size_t c = 0; c < plain.size(); ++c) {
            ASSERT_EQ(plain[c].vertex, general[c].vertex) << text;
            ASSERT_EQ(plain[c].texture, general[c].texture) << text;
            ASSERT_EQ(plain[c].slashes, general[c].slashes) << text;
            ASSERT_EQ(plain[c].normal, general[c].normal) << text;
        }
    }
}

TEST(obj_records, face_line_is_three_v_vt_pairs) {
    std::string line = "x";
    // The slash counts differ from corner to corner and must not change the output: each corner is
    // written as a pair. 4000000000 does not fit in a signed 32-bit number, so it would come out
    // wrong if an index were narrowed on the way.
    append_face_line(line, {1, 2, 0}, {30, 1, 2}, {4000000000, 5, 1});
    EXPECT_EQ(line, "x1 2 30 1 4000000000 5");
}

// Triangles as corner triples and their total area over the corners' positions.
struct cut {
    // Three corner numbers a triangle, counted from 0, unlike the indices in a face record, which
    // start at 1.
    std::vector<uint32_t> triangles;
    double area = 0;
};

cut cut_polygon(const std::vector<double>& xyz) {
    cut result;
    polygon_scratch scratch;
    polygon_triangles(xyz, result.triangles, scratch);
    for (size_t t = 0; t + 2 < result.triangles.size(); t += 3) {
        const double* a = &xyz[3 * result.triangles[t]];
        const double* b = &xyz[3 * result.triangles[t + 1]];
        const double* c = &xyz[3 * result.triangles[t + 2]];
        double u[3], v[3];
        for (int i = 0; i < 3; ++i) u[i] = b[i] - a[i], v[i] = c[i] - a[i];
        // Half the length of the cross product, so an area has no sign and a triangle outside the
        // polygon adds to the total. A fan over the notched pentagon below gives 2 + 0.5 + 1 = 3.5
        // instead of 2.5; signed areas would give 2 - 0.5 + 1 and hide the mistake.
        result.area += 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                        u[0] * v[1] - u[1] * v[0]);
    }
    return result;
}

std::vector<double> in_plane_z0(const std::vector<double>& xy) {
    std::vector<double> xyz;
    // Takes the numbers in pairs and gives each pair a height of 0, so {2, 0, 2, 2} becomes 2 0 0
    // 2 2 0.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) xyz.insert(xyz.end(), {xy[i], xy[i + 1], 0});
    return xyz;
}

// The triangles are compared exactly, order included. Some rows have no usable plane: the two
// halves of the bow tie have opposite areas that cancel to 0, and the points in one place or on a
// line have no area at all.
TEST(polygon_triangles, convex_and_degenerate_polygons_keep_the_fan) {
    using corners = std::vector<double>;
    struct row {
        const char* label;
        corners xyz;
    } rows[] = {
        {"square", in_plane_z0({0, 0, 1, 0, 1, 1, 0, 1})},
        {"clockwise square", in_plane_z0({0, 0, 0, 1, 1, 1, 1, 0})},
        {"hexagon with a straight corner", in_plane_z0({0, 0, 1, 0, 2, 0, 2, 1, 1, 2, 0, 1})},
        {"tilted quad", {0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0}},
        {"all in one place", in_plane_z0({1, 1, 1, 1, 1, 1, 1, 1})},
        {"on a line", in_plane_z0({0, 0, 1, 0, 2, 0, 3, 0})},
        {"not a number", in_plane_z0({0, 0, NAN, 0, 1, 1, 0, 1})},
        {"bow tie (no plane)", in_plane_z0({0, 0, 1, 1, 1, 0, 0, 1})},
        // From an exported model: slightly bent, convex in its own plane, though its
        // shadow on the xy plane is notched at the last corner.
        {"bent quad",
         {-81.32918548583984, 18.07828712463379, -278.47402954101562, -84.63681793212891,
          22.53794860839844, -280.96600341796875, -81.33943939208984, 22.39558219909668,
          -277.92031860351562, -81.34359741210938, 22.23648262023926, -277.93112182617188}},
    };
    for (const row& r : rows) {
        std::vector<uint32_t> fan;
        // A polygon of n corners gives n - 2 triangles that share corner 0: for four corners 0 1 2
        // and 0 2 3.
        for (uint32_t k = 1; k + 1 < r.xyz.size() / 3; ++k) fan.insert(fan.end(), {0, k, k + 1});
        EXPECT_EQ(cut_polygon(r.xyz).triangles, fan) << r.label;
    }
}

TEST(polygon_triangles, concave_polygons_are_covered_exactly) {
    struct row {
        const char* label;
        std::vector<double> xyz;
        // Worked out by hand: the notched pentagon is a square of 4 less a notch of base 2 and
        // depth 1.5, so 2.5. The comb is 15 less two gaps of 2, so 11. Lifting into the tilted
        // plane stretches areas by the square root of 3.
        double area;
    } rows[] = {
        {"notched pentagon", in_plane_z0({0, 0, 2, 0, 2, 2, 1, 0.5, 0, 2}), 2.5},
        {"the same, clockwise", in_plane_z0({0, 2, 1, 0.5, 2, 2, 2, 0, 0, 0}), 2.5},
        {"L shape with a straight corner", in_plane_z0({0, 0, 1, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}),
         3},
        {"notch at the first corner", in_plane_z0({1, 0.5, 0, 2, 0, 0, 2, 0, 2, 2}), 2.5},
        // The notched pentagon lifted into the plane x + y + z = 1.
        {"tilted", {0, 0, 1, 2, 0, -1, 2, 2, -3, 1, 0.5, -0.5, 0, 2, -1}, 2.5 * std::sqrt(3.0)},
        {"comb",
         in_plane_z0({0, 0, 5, 0, 5, 3, 4, 3, 4, 1, 3, 1, 3, 3, 2, 3, 2, 1, 1, 1, 1, 3, 0, 3}), 11},
    };
    for (const row& r : rows) {
        cut result = cut_polygon(r.xyz);
        // Count and area together pin the covering without fixing which diagonals are cut: five
        // corners need three triangles, so nine numbers. Either check alone would pass some wrong
        // cuts.
        EXPECT_EQ(result.triangles.size(), 3 * (r.xyz.size() / 3 - 2)) << r.label;
        EXPECT_NEAR(result.area, r.area, 1e-9) << r.label;
    }
}

// The triangles with the shortcut for polygons convex beyond doubt, and without it.
std::vector<uint32_t> cut_with_shortcut(const std::vector<double>& xyz, bool shortcut) {
    std::vector<uint32_t> triangles;
    polygon_scratch scratch;
    // A global switch again, so it is set just before the cut and turned back on right after it;
    // otherwise a call without the shortcut would change every later test.
    convex_shortcut_on = shortcut;
    polygon_triangles(xyz, triangles, scratch);
    convex_shortcut_on = true;
    return triangles;
}

// Polygons at the edges of the shortcut: each must be cut as the test in the plane
// cuts it, whether the shortcut takes it or not.
TEST(polygon_triangles, the_convex_shortcut_cuts_as_the_plane_does) {
    // Near 1e7 neighbouring doubles are about 1.86e-9 apart, so far + tiny rounds up to the next
    // one. The small square built from them has sides of a single rounding step.
    const double far = 1e7, tiny = 1e-9;
    // A row passes when both ways agree, whatever the cut is. The pentagram turns the same way at
    // each corner but goes round twice, so the turns alone do not show that it is not convex. The
    // products of the huge square's sides overflow to infinity.
    struct row {
        const char* label;
        std::vector<double> xyz;
    } rows[] = {
        {"square", in_plane_z0({0, 0, 1, 0, 1, 1, 0, 1})},
        {"clockwise square", in_plane_z0({0, 0, 0, 1, 1, 1, 1, 0})},
        {"regular octagon",
         in_plane_z0({0.9239, 0.3827, 0.3827, 0.9239, -0.3827, 0.9239, -0.9239, 0.3827, -0.9239,
                      -0.3827, -0.3827, -0.9239, 0.3827, -0.9239, 0.9239, -0.3827})},
        {"dented octagon",
         in_plane_z0({0.2, 0.1, 0.3827, 0.9239, -0.3827, 0.9239, -0.9239, 0.3827, -0.9239, -0.3827,
                      -0.3827, -0.9239, 0.3827, -0.9239, 0.9239, -0.3827})},
        {"notched pentagon", in_plane_z0({0, 0, 2, 0, 2, 2, 1, 0.5, 0, 2})},
        {"straight corner", in_plane_z0({0, 0, 1, 0, 2, 0, 2, 1, 0, 1})},
        {"nearly straight corner", in_plane_z0({0, 0, 1, -1e-10, 2, 0, 2, 1, 0, 1})},
        {"nearly straight notch", in_plane_z0({0, 0, 1, 1e-10, 2, 0, 2, 1, 0, 1})},
        {"corner repeated", in_plane_z0({0, 0, 1, 0, 1, 0, 1, 1, 0, 1})},
        {"bow tie", in_plane_z0({0, 0, 1, 1, 1, 0, 0, 1})},
        {"pentagram",
         in_plane_z0({0, 1, 0.5878, -0.809, -0.9511, 0.309, 0.9511, 0.309, -0.5878, -0.809})},
        {"all in one place", in_plane_z0({1, 1, 1, 1, 1, 1, 1, 1})},
        {"not a number", in_plane_z0({0, 0, NAN, 0, 1, 1, 0, 1})},
        {"infinite", in_plane_z0({0, 0, INFINITY, 0, 1, 1, 0, 1})},
        {"huge", in_plane_z0({0, 0, 1e200, 0, 1e200, 1e200, 0, 1e200})},
        {"far from the origin, small",
         {far, far, far, far + tiny, far, far, far + tiny, far + tiny, far, far, far + tiny, far}},
        {"bent quad",
         {-81.32918548583984, 18.07828712463379, -278.47402954101562, -84.63681793212891,
          22.53794860839844, -280.96600341796875, -81.33943939208984, 22.39558219909668,
          -277.92031860351562, -81.34359741210938, 22.23648262023926, -277.93112182617188}},
        {"folded quad", {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, -1}},
        {"tilted notched pentagon", {0, 0, 1, 2, 0, -1, 2, 2, -3, 1, 0.5, -0.5, 0, 2, -1}},
    };
    for (const row& r : rows)
        EXPECT_EQ(cut_with_shortcut(r.xyz, true), cut_with_shortcut(r.xyz, false)) << r.label;
}

// Many polygons near the shortcut's margins, from a fixed seed: star-shaped rings of 4
// to 9 corners around a centre far from or near the origin, with radii and heights
// jittered so that some are convex, some barely and some notched.
TEST(polygon_triangles, the_convex_shortcut_agrees_on_jittered_rings) {
    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> unit(0, 1);
    int differing = 0, convex_fans = 0;
    for (int round = 0; round < 20000; ++round) {
        size_t n = 4 + round % 6;
        // The centre lies between 0.001 and 1e7 and the size between 0.0001 and 100, so the rings
        // range from well resolved to ones whose shape is blurred by the rounding of their
        // coordinates.
        double centre = std::pow(10.0, -3 + 10 * unit(random));
        double size = std::pow(10.0, -4 + 6 * unit(random));
        // The dent is between 1e-12 and 1 in size, either way. It moves corner 0 only: near -1 it
        // pulls that corner almost to the centre, while near 1 it pushes it out to twice the
        // radius.
        double dent = std::pow(10.0, -12 + 12 * unit(random)) * (unit(random) < 0.5 ? -1 : 1);
        double bend = unit(random) < 0.5 ? 0 : std::pow(10.0, -8 + 8 * unit(random));
        std::vector<double> xyz;
        for (size_t i = 0; i < n; ++i) {
            double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n);
            // The other corners move by at most half a percent of the size.
            double radius = size * (1 + (i == 0 ? dent : 0.01 * (unit(random) - 0.5)));
            xyz.insert(xyz.end(),
                       {centre + radius * std::cos(angle), centre + radius * std::sin(angle),
                        centre + size * bend * (unit(random) - 0.5)});
        }
        std::vector<uint32_t> with = cut_with_shortcut(xyz, true);
        // Adds 1 for each ring the two ways cut differently, so one run reports how many there are
        // instead of stopping at the first.
        differing += with != cut_with_shortcut(xyz, false);
        std::vector<uint32_t> fan;
        append_fan(n, fan);
        // Counts the cuts that equal the fan from corner 0; the shape of the ring itself is not
        // tested.
        convex_fans += with == fan;
    }
    EXPECT_EQ(differing, 0);
    // The rings are of both kinds, so both ways of the cut were taken.
    EXPECT_GT(convex_fans, 1000);
    // There are 20000 rounds, so staying below that means at least one ring was cut in another way
    // than the fan.
    EXPECT_LT(convex_fans, 20000);
}

TEST(vrml_text, texture_names_become_vrml_string_content) {
    // The mark is taken before the first string is made and handed to temp_cleanup after the last
    // row, once no content is read any more.
    int32_t base = temp_mark();
    // Quotes and backslashes each get a backslash before them. Byte 82 of code page 437 is an e
    // with an acute accent, which is the two bytes c3 a9 in UTF-8, so the content can be longer
    // than the name.
    struct row {
        const char* label;
        std::string name;
        std::string content;
    } rows[] = {
        {"ascii", "tex.jpg", "tex.jpg"},
        {"quote and backslash", "a\"b\\c.jpg", "a\\\"b\\\\c.jpg"},
        {"code page 437 e acute", "caf\x82.jpg", "caf\xc3\xa9.jpg"},
    };
    for (const row& r : rows) {
        rt_string* content = vrml_string_content(literal(r.name));
        EXPECT_EQ(view_of(content), r.content) << r.label;
        EXPECT_TRUE(content->temporary);
    }
    temp_cleanup(base, 0);
}
} // namespace

// Whole conversions of models that say how they look, into scenes of the model's own
// form: the scene's text where it matters byte for byte (Shapes, lists, renumbering,
// normals, colours, no closing point), a table of models whose scenes must mean the
// model exactly (read back and compared corner by corner, with the model's bounding
// box), the rules of the typed texture and the colours, models without texture points
// in the window and in a batch run, models with nothing to convert, and a scratch file
// that cannot be had.
#include "runtime/files/host_files_posix.h"
#include "tests/converter/harness.h"
#include "tests/converter/own_scene_reading.h"
#include "tests/converter/run_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sstream>

namespace {
class own_form : public run_directory_test {
  protected:
    converter_outcome convert(const std::string& obj, bool batch = false,
                              std::deque<box_answer> answers = {}, void (*setup)() = nullptr) {
        converter_run run;
        run.directory = directory;
        run.answers = {obj, "typed.jpg", "model.wrl"};
        run.box_answers = std::move(answers);
        run.batch = batch;
        run.child_setup = setup;
        return run_converter(run);
    }
    static std::string screen(const converter_outcome& outcome) {
        std::string text;
        for (const std::string& row : outcome.rows)
            text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
        return text;
    }
};

// Where two scenes' lines first differ, for the failure's message.
std::string first_difference(const std::vector<std::string>& actual,
                             const std::vector<std::string>& expected) {
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        std::string a = i < actual.size() ? actual[i] : "(none)";
        std::string e = i < expected.size() ? expected[i] : "(none)";
        if (a != e) return "line " + std::to_string(i + 1) + ": '" + a + "', not '" + e + "'";
    }
    return "";
}

// "Line:N" of each box, in order.
std::vector<int> box_lines(const converter_outcome& outcome) {
    std::vector<int> lines;
    for (const shown_box& box : outcome.boxes) lines.push_back(std::atoi(box.text.c_str() + 5));
    return lines;
}

const std::vector<std::string> scene_head = {
    "#VRML V2.0 utf8", "# converter QUILLFORM by Arvendel arvendel@quillform.example", " ",
    "Group {", "children ["};

// Two materials; normals on all faces but one; colours on some points; a point on the
// boundary of the materials in both Shapes. The last face's corners carry normals, so
// the texture points keep their v.
TEST_F(own_form, text_of_a_scene_of_several_shapes) {
    write("lib.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    write("model.obj", lf({"mtllib lib.mtl", "v 0 0 0 1 0 0", "v 1 0 0", "v 1 1 0 0 1 0", "v 0 1 0",
                           "v 2 0 0", "vt 0 0", "vt 1 0", "vt 1 1", "vn 0 0 1", "vn 0 0 -1",
                           "usemtl red", "f 1/1/1 2/2/1 3/3/1", "f 1/1 3/3 4/1", "usemtl blue",
                           "f 2/2/2 5/1/2 3/3/2", "usemtl red", "f 3/3/1 4/1/1 1/1/1"}));
    converter_outcome outcome = convert("model.obj");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    std::vector<std::string> expected = scene_head;
    auto add = [&expected](const std::vector<std::string>& lines) {
        expected.insert(expected.end(), lines.begin(), lines.end());
    };
    auto material = [](const char* diffuse) {
        return std::vector<std::string>{
            "Shape {", "appearance", "Appearance {", "material",         "Material {", diffuse,
            "}",       "}",          "geometry",     "IndexedFaceSet {", "coord"};
    };
    // red, the faces with normals: the points 1 to 4, the uncoloured ones with red.
    add(material("diffuseColor 1 0 0"));
    add({"Coordinate {",
         "point [",
         "0 0 0,",
         "1 0 0,",
         "1 1 0,",
         "0 1 0,",
         "]",
         "}",
         "color",
         "Color {",
         "color [",
         "1 0 0,",
         "1 0 0,",
         "0 1 0,",
         "1 0 0,",
         "]",
         "}",
         "colorPerVertex TRUE",
         "texCoord",
         "TextureCoordinate {",
         "point [",
         "0.0000 0.0000,",
         "1.0000 0.0000,",
         "1.0000 1.0000,",
         "]",
         "}",
         "normal",
         "Normal {",
         "vector [",
         "0 0 1,",
         "]",
         "}",
         "solid FALSE",
         "creaseAngle 0.5",
         "coordIndex [",
         " 0 ,  1 ,  2 , -1,",
         " 2 ,  3 ,  0 , -1,",
         "]",
         "texCoordIndex [",
         " 0 ,  1 ,  2 , -1,",
         " 2 ,  0 ,  0 , -1,",
         "]",
         "normalIndex [",
         " 0 ,  0 ,  0 , -1,",
         " 0 ,  0 ,  0 , -1,",
         "]",
         "}",
         "}"});
    // red, the face without normals: the points 1, 3 and 4, no normals.
    add(material("diffuseColor 1 0 0"));
    add({"Coordinate {",
         "point [",
         "0 0 0,",
         "1 1 0,",
         "0 1 0,",
         "]",
         "}",
         "color",
         "Color {",
         "color [",
         "1 0 0,",
         "0 1 0,",
         "1 0 0,",
         "]",
         "}",
         "colorPerVertex TRUE",
         "texCoord",
         "TextureCoordinate {",
         "point [",
         "0.0000 0.0000,",
         "1.0000 1.0000,",
         "]",
         "}",
         "solid FALSE",
         "creaseAngle 0.5",
         "coordIndex [",
         " 0 ,  1 ,  2 , -1,",
         "]",
         "texCoordIndex [",
         " 0 ,  1 ,  0 , -1,",
         "]",
         "}",
         "}"});
    // blue: the points 2, 3 and 5; the uncoloured ones blue.
    add(material("diffuseColor 0 0 1"));
    add({"Coordinate {",
         "point [",
         "1 0 0,",
         "1 1 0,",
         "2 0 0,",
         "]",
         "}",
         "color",
         "Color {",
         "color [",
         "0 0 1,",
         "0 1 0,",
         "0 0 1,",
         "]",
         "}",
         "colorPerVertex TRUE",
         "texCoord",
         "TextureCoordinate {",
         "point [",
         "0.0000 0.0000,",
         "1.0000 0.0000,",
         "1.0000 1.0000,",
         "]",
         "}",
         "normal",
         "Normal {",
         "vector [",
         "0 0 -1,",
         "]",
         "}",
         "solid FALSE",
         "creaseAngle 0.5",
         "coordIndex [",
         " 0 ,  2 ,  1 , -1,",
         "]",
         "texCoordIndex [",
         " 1 ,  0 ,  2 , -1,",
         "]",
         "normalIndex [",
         " 0 ,  0 ,  0 , -1,",
         "]",
         "}",
         "}"});
    add({"]", "}"});
    std::vector<std::string> actual = lines_of(read("model.wrl"));
    EXPECT_EQ(actual, expected) << first_difference(actual, expected);
    EXPECT_NE(screen(outcome).find(" scene uses the model's materials: 2\n"
                                   " scene uses the model's point colours: 2\n"
                                   " insert geometry points\n insert point colours\n"
                                   " insert texture points\n insert normals\n"
                                   " insert geometry index\n insert texture index\n"
                                   " insert normal index\n Done !\n"),
              std::string::npos)
        << screen(outcome);
}

// A scene of one Shape holds the model's lists whole, a point no face uses included,
// and its indices as the model has them.
TEST_F(own_form, one_shape_keeps_the_lists_whole) {
    write("vase.mtl", "newmtl clay\nKd 0.5 0.25 0\nmap_Kd clay.jpg\n");
    write("model.obj",
          lf({"mtllib vase.mtl", "usemtl clay", "v 0 0 0", "v 1 0 0", "v 9 9 9", "v 0 1 0",
              "vt 0 0", "vt 1 0", "vt 0 1", "vn 0 0 1", "vn 0 1 0", "f 1/1/2 2/2/2 4/3/1"}));
    converter_outcome outcome = convert("model.obj");
    EXPECT_EQ(outcome.status, 0);
    std::vector<std::string> expected = scene_head;
    std::vector<std::string> shape = {"Shape {",
                                      "appearance",
                                      "Appearance {",
                                      "material",
                                      "Material {",
                                      "diffuseColor 0.5 0.25 0",
                                      "}",
                                      "texture",
                                      "ImageTexture {",
                                      "url \"clay.jpg\"",
                                      "}",
                                      "}",
                                      "geometry",
                                      "IndexedFaceSet {",
                                      "coord",
                                      "Coordinate {",
                                      "point [",
                                      "0 0 0,",
                                      "1 0 0,",
                                      "9 9 9,",
                                      "0 1 0,",
                                      "]",
                                      "}",
                                      "texCoord",
                                      "TextureCoordinate {",
                                      "point [",
                                      "0.0000 0.0000,",
                                      "1.0000 0.0000,",
                                      "0.0000 1.0000,",
                                      "]",
                                      "}",
                                      "normal",
                                      "Normal {",
                                      "vector [",
                                      "0 0 1,",
                                      "0 1 0,",
                                      "]",
                                      "}",
                                      "solid FALSE",
                                      "creaseAngle 0.5",
                                      "coordIndex [",
                                      " 0 ,  1 ,  3 , -1,",
                                      "]",
                                      "texCoordIndex [",
                                      " 0 ,  1 ,  2 , -1,",
                                      "]",
                                      "normalIndex [",
                                      " 1 ,  1 ,  0 , -1,",
                                      "]",
                                      "}",
                                      "}",
                                      "]",
                                      "}"};
    expected.insert(expected.end(), shape.begin(), shape.end());
    std::vector<std::string> actual = lines_of(read("model.wrl"));
    EXPECT_EQ(actual, expected) << first_difference(actual, expected);
    EXPECT_NE(screen(outcome).find(" scene uses the model's materials: 1\n"
                                   " texture not found, url kept: clay.jpg\n"),
              std::string::npos)
        << screen(outcome);
}

// Models of every kind the own form meets: each scene read back means its model
// exactly, corner by corner, and has the model's bounding box; and tovrmlx3d's kind
// of reader finds every list it needs.
TEST_F(own_form, every_scene_means_its_model) {
    write("lib.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\nTr 1.000000\n"
                     "newmtl Material #25\nKd 0 1 0\n");
    const std::vector<std::string> square = {"v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0"};
    const std::vector<std::string> textured = {"vt 0 0", "vt 1 0", "vt 1 1", "vt 0 1"};
    struct row {
        const char* label;
        std::vector<std::string> lines; // after the square's points
        size_t shapes;
        bool flipped = true;
    };
    std::vector<row> rows = {
        {"one material", {"mtllib lib.mtl", "usemtl red", "f 1 2 3", "f 1 3 4"}, 1},
        {"two materials, texture points",
         {"mtllib lib.mtl", "vt 0 0", "vt 1 0", "vt 1 1", "usemtl red", "f 1/1 2/2 3/3",
          "usemtl blue", "f 1/1 3/3 4/1"},
         2},
        {"normals on every corner: v/vt/vn, no flip",
         {"mtllib lib.mtl", "vt 0 0", "vt 1 0", "vt 1 1", "vn 0 0 1", "usemtl red",
          "f 1/1/1 2/2/1 3/3/1", "usemtl blue", "f 1/1/1 3/3/1 4/1/1"},
         2,
         false},
        {"normals on some faces of one material",
         {"mtllib lib.mtl", "vn 0 0 1", "vn 1 0 0", "usemtl red", "f 1//1 2//2 3//1", "f 1 3 4",
          "f 4//2 1//2 2//2"},
         2},
        {"each material its own normals",
         {"mtllib lib.mtl", "vn 0 0 1", "vn 1 0 0", "vn 0 1 0", "usemtl red", "f 1//1 2//1 3//1",
          "usemtl blue", "f 1//3 3//2 4//3"},
         2},
        {"a face with a corner without its normal",
         {"mtllib lib.mtl", "vn 0 0 1", "usemtl red", "f 1//1 2//1 3", "f 1//1 3//1 4//1"},
         2},
        {"a normal index beyond the normals",
         {"mtllib lib.mtl", "vn 0 0 1", "usemtl red", "f 1//1 2//1 3//7", "f 1//1 3//1 4//1"},
         2},
        {"colours only, no library", {"v 2 0 0 0.5 0.25 1", "f 1 2 5", "f 1 5 3"}, 1},
        {"colours on some points, two materials",
         {"v 2 0 0 0.5 0.25 1", "mtllib lib.mtl", "usemtl red", "f 1 2 5", "usemtl blue", "f 2 5 3",
          "f 1 3 4"},
         2},
        {"colours beyond 0 and 1", {"v 2 0 0 2 -1 0.5", "f 1 2 5", "f 1 5 3"}, 1},
        {"a weight, no colour, with a library",
         {"v 2 0 0 0.5", "mtllib lib.mtl", "usemtl red", "f 1 2 5"},
         1},
        {"a comment after usemtl", {"mtllib lib.mtl", "usemtl red # roof", "f 1 2 3"}, 1},
        {"a material named with a #", {"mtllib lib.mtl", "usemtl Material #25", "f 1 2 3"}, 1},
        {"a comment after mtllib",
         {"mtllib lib.mtl # exported", "usemtl red", "f 1 2 3", "usemtl blue", "f 1 3 4"},
         2},
        {"faces of no material among others",
         {"mtllib lib.mtl", "f 1 2 3", "usemtl red", "f 1 3 4", "usemtl", "f 4 1 2"},
         2},
        {"polygons and relative indices",
         {"mtllib lib.mtl", "usemtl red", "f -4 -3 -2 -1", "usemtl blue", "f 1 2 3 4"},
         2},
        {"texture points, some corners without",
         {"mtllib lib.mtl", "vt 0.25 0.5", "vt 1 1", "usemtl red", "f 1 2/2 3/1", "usemtl blue",
          "f 1/1 3 4"},
         2},
    };
    rows.push_back(
        {"textured square, materials alternating",
         {"mtllib lib.mtl", "usemtl red", "f 1/1 2/2 3/3", "usemtl blue", "f 1/1 3/3 4/4",
          "usemtl red", "f 4/4 1/1 2/2", "usemtl blue", "f 2/2 3/3 4/4"},
         2});
    rows.back().lines.insert(rows.back().lines.begin() + 1, textured.begin(), textured.end());
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::vector<std::string> lines = square;
        lines.insert(lines.end(), r.lines.begin(), r.lines.end());
        std::string obj = lf(lines);
        write("model.obj", obj);
        converter_outcome outcome = convert("model.obj");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.boxes.empty()) << outcome.boxes[0].text;
        own_scene scene = read_own_scene(read("model.wrl"));
        EXPECT_EQ(scene.shapes.size(), r.shapes);
        EXPECT_EQ(own_scene_differences(scene, read_reference_model(obj), r.flipped), "");
        // Tr 1 is MeshLab's opaque: no material is made invisible by it.
        EXPECT_EQ(read("model.wrl").find("transparency"), std::string::npos);
    }
}

// The typed texture never covers colours: not on a Shape with colours, and nowhere in
// a coloured model without texture points; a Shape whose points carry none shows its
// material, as without colours.
TEST_F(own_form, typed_texture_never_covers_colours) {
    struct row {
        const char* label;
        std::vector<std::string> lines;
        std::vector<bool> textured; // by Shape
        std::vector<bool> coloured;
    } rows[] = {
        {"colours, no texture points: no texture",
         {"v 0 0 0 1 0 0", "v 1 0 0", "v 0 1 0", "v 1 1 0", "usemtl a", "f 1 2 3", "usemtl b",
          "f 2 3 4"},
         {false, false},
         {true, false}},
        {"colours and texture points: the typed texture where no point is coloured",
         {"v 0 0 0 1 0 0", "v 1 0 0", "v 0 1 0", "v 1 1 0", "vt 0 0", "usemtl a", "f 1/1 2/1 3/1",
          "usemtl b", "f 2/1 3/1 4/1"},
         {false, true},
         {true, false}},
        {"colours on one Shape of one material",
         {"v 0 0 0 1 0 0", "v 1 0 0", "v 0 1 0", "v 1 1 0", "vt 0 0", "f 1/1 2/1 3/1"},
         {false},
         {true}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        write("model.obj", lf(r.lines));
        converter_outcome outcome = convert("model.obj");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.boxes.empty());
        own_scene scene = read_own_scene(read("model.wrl"));
        ASSERT_EQ(scene.shapes.size(), r.textured.size());
        for (size_t s = 0; s < scene.shapes.size(); ++s) {
            const own_shape& shape = scene.shapes[s];
            bool textured = std::find(shape.appearance.begin(), shape.appearance.end(),
                                      "url \"typed.jpg\"") != shape.appearance.end();
            EXPECT_EQ(textured, r.textured[s]) << s;
            EXPECT_EQ(shape.colour_list, r.coloured[s]) << s;
            // The template's white material either way.
            EXPECT_NE(
                std::find(shape.appearance.begin(), shape.appearance.end(), "diffuseColor 1 1 1"),
                shape.appearance.end());
        }
        EXPECT_EQ(own_scene_differences(scene, read_reference_model(lf(r.lines)), true), "");
    }
}

// A model without texture points: in the window the template's form keeps its dialog
// (the empty file read, Line:167) and its closing texture point; a batch run, and
// the model's own form in either, write no texture coordinates and read nothing of
// the empty file.
TEST_F(own_form, models_without_texture_points) {
    write("lib.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string plain = lf({"v 0 0 0", "v 1 0 0", "v 0 1 0", "f 1 2 3"});
    const std::string own =
        lf({"mtllib lib.mtl", "usemtl red", "v 0 0 0", "v 1 0 0", "v 0 1 0", "f 1 2 3"});
    struct row {
        const char* label;
        const std::string& obj;
        bool batch;
        std::vector<int> dialogs;
        bool texture_points;
    } rows[] = {
        {"template form, window", plain, false, {167}, true},
        {"template form, batch", plain, true, {}, false},
        {"own form, window", own, false, {}, false},
        {"own form, batch", own, true, {}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        write("model.obj", r.obj);
        converter_outcome outcome = convert("model.obj", r.batch, {box_answer::yes});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(box_lines(outcome), r.dialogs);
        std::string vrml = read("model.wrl");
        EXPECT_EQ(vrml.find("texCoord") != std::string::npos, r.texture_points);
        EXPECT_EQ(vrml.find("TextureCoordinate") != std::string::npos, r.texture_points);
        // The typed texture still shows on the template's form, mapped over the box.
        EXPECT_EQ(vrml.find("url \"typed.jpg\"") != std::string::npos, &r.obj == &plain);
        EXPECT_EQ(screen(outcome).find(" insert texture") != std::string::npos, r.texture_points);
    }
    // Without texture points the batch run's scene is the window's, less its texture
    // lists: byte for byte the template's otherwise.
    write("model.obj", plain);
    convert("model.obj", false, {box_answer::yes});
    std::string window = read("model.wrl");
    convert("model.obj", true);
    std::string batch = read("model.wrl");
    for (const char* lists : {"texCoord\r\nTextureCoordinate {\r\npoint [\r\n0.0000 1.0000,\r\n"
                              "0.0 0.0\r\n]\r\n}\r\n",
                              "texCoordIndex [\r\n 0 ,  0 ,  0 , -1,\r\n]\r\n"}) {
        size_t at = window.find(lists);
        ASSERT_NE(at, std::string::npos) << lists;
        window.erase(at, std::string(lists).size());
    }
    EXPECT_EQ(batch, window);
}

// A model with nothing to convert says so, naming the model: in a batch run, and in
// the model's own form in the window; the window's template form keeps its dialogs.
TEST_F(own_form, models_with_nothing_to_convert) {
    struct row {
        const char* label;
        std::string obj;
        bool batch;
        std::vector<int> dialogs;
        const char* note; // "" none
    } rows[] = {
        // The scan's first read meets the end of the model itself, and names it.
        {"empty, batch", "", true, {77}, ""},
        {"comments only, batch",
         "# nothing\r\n\r\n# here\r\n",
         true,
         {237},
         " model without points: model.obj"},
        {"points only, batch",
         "v 0 0 0\nv 1 0 0\n",
         true,
         {237},
         " model without faces: model.obj"},
        {"coloured points, window",
         "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\n",
         false,
         {237},
         " model without faces: model.obj"},
        {"points only, window", "v 0 0 0\nv 1 0 0\n", false, {167, 183, 200}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        write("model.obj", r.obj);
        // The batch run's first box is answered No, as batch mode answers it.
        converter_outcome outcome = convert("model.obj", r.batch,
                                            r.batch ? std::deque<box_answer>{box_answer::no}
                                                    : std::deque<box_answer>(5, box_answer::yes));
        EXPECT_EQ(box_lines(outcome), r.dialogs);
        if (!outcome.boxes.empty()) {
            EXPECT_NE(outcome.boxes[0].text.find("Input past end of file"), std::string::npos);
        }
        if (*r.note) {
            EXPECT_NE(screen(outcome).find(r.note), std::string::npos) << screen(outcome);
        }
    }
}

int refused_unnamed(const char* path, int flags, mode_t mode) {
    if (flags & O_TMPFILE) {
        errno = EACCES;
        return -1;
    }
    return system_file_calls.open(path, flags, mode);
}
int refused_temporary(char*) {
    errno = EACCES;
    return -1;
}

// The normals of a large model go to a scratch file. When none can be made, the scene
// is not written from what was lost: reading the normals raises the error, in a dialog
// with its statement's line, and the list ends there.
TEST_F(own_form, a_scratch_file_that_cannot_be_had_is_told) {
    std::string obj = "mtllib lib.mtl\nusemtl red\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 12000; ++i) obj += "vn 0 0.000001 1\n";
    obj += "f 1//1 2//2 3//12000\n";
    write("lib.mtl", "newmtl red\nKd 1 0 0\n");
    write("model.obj", obj);
    converter_outcome outcome = convert("model.obj", false, {box_answer::yes}, [] {
        host_calls.open = refused_unnamed;
        host_calls.make_temporary = refused_temporary;
    });
    EXPECT_EQ(outcome.status, 0);
    ASSERT_EQ(box_lines(outcome), std::vector<int>{256});
    EXPECT_NE(outcome.boxes[0].text.find("Permission denied"), std::string::npos);
    std::string vrml = read("model.wrl");
    EXPECT_NE(vrml.find("vector [\r\n]\r\n"), std::string::npos);
    // Without the fault, the same model converts whole.
    converter_outcome fine = convert("model.obj");
    EXPECT_TRUE(fine.boxes.empty());
    own_scene scene = read_own_scene(read("model.wrl"));
    ASSERT_EQ(scene.shapes.size(), 1u);
    EXPECT_EQ(scene.shapes[0].normals.size(), 12000u);
}
} // namespace

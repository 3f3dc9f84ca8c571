// Whole conversions through the headless harness: the real converter on the real
// threads, answers typed into the key queue, dialogs answered by the test, the
// files it wrote read back, the final screen as text.
#include "runtime/core/flags.h"
#include "runtime/files/host_files_posix.h"
#include "runtime/program/work_directory.h"
#include "tests/converter/harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One triangle whose three corners pair a point with a texture point and carry no normal. The
// lines end in CR LF, and tests that want the smallest complete model write this text to a file.
const char* const worked_example_obj = "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n"
                                       "vt 0 0\r\nvt 1 0\r\nvt 0 1\r\n"
                                       "f 1/1 2/2 3/3\r\n";

// The scene around the lists, as lines without their CR LF.
std::vector<std::string> scene(const std::string& url, const std::vector<std::string>& points,
                               const std::vector<std::string>& texture_points,
                               const std::vector<std::string>& coordinate_indices,
                               const std::vector<std::string>& texture_indices) {
    // The three kinds of index and point lists vary per test; the other lines are fixed. The 24
    // lines here run up to the opening bracket of the point list, and the url argument must
    // already carry its quotes and escapes.
    std::vector<std::string> lines = {
        "#VRML V2.0 utf8",
        "# converter QUILLFORM by Arvendel arvendel@quillform.example",
        " ",
        "Group {",
        "children [",
        "Shape {",
        "appearance",
        "Appearance {",
        "material",
        "Material {",
        "",
        "diffuseColor 1 1 1",
        "specularColor 0.8 0.8 0.8",
        "}",
        "texture",
        "ImageTexture {",
        "url " + url,
        "}",
        "}",
        "geometry",
        "IndexedFaceSet {",
        "coord",
        "Coordinate {",
        "point ["};
    auto add = [&lines](const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
    };
    add(points);
    // The point list closes with an extra zero point that has no comma, which lets the entries
    // before it end in a comma throughout. It comes last, so the indices of the model's own points
    // don't shift. The texture list below closes the same way with "0.0 0.0".
    add({"0.0 0.0 0.0", "]", "}", "texCoord", "TextureCoordinate {", "point ["});
    add(texture_points);
    add({"0.0 0.0", "]", "}", "solid FALSE", "creaseAngle 0.5", "coordIndex ["});
    add(coordinate_indices);
    add({"]", "texCoordIndex ["});
    add(texture_indices);
    add({"]", "}", "}", "]", "}"});
    return lines;
}

// The last line gets its CR LF too, so the result can be compared with a whole VRML file.
std::string with_line_ends(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Gives every test a new directory under /tmp, which is both where the converter runs and where
// the test puts the model and looks for the results. Files persist between several conversions in
// one test and are gone before the next test.
class conversion_test : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/quillform-conversion-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    // The removal is recursive because some tests make subdirectories, such as folder.obj and
    // work.
    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }

    // Binary mode lets CR LF, lone LF and NUL bytes through unchanged. The stream is a temporary
    // that closes at the end of the statement, so the bytes are in the file before a conversion
    // starts. An existing file of that name is replaced.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
    }
    // A file that can't be opened reads as an empty string. Where an empty file and a missing one
    // must be told apart, check exists() as well.
    std::string read(const std::string& name) const {
        std::ifstream in(directory + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    bool exists(const std::string& name) const {
        struct stat info;
        return stat((directory + "/" + name).c_str(), &info) == 0;
    }
    // The file names in the run's directory, sorted.
    std::vector<std::string> files() const {
        // Names that start with a dot are left out, subdirectories are listed like files. The
        // order is by byte value, so capitals come first: "TEMP_V.TMP" sorts before "model.obj".
        // Expected lists must follow that order.
        std::vector<std::string> names;
        DIR* dir = opendir(directory.c_str());
        // A directory that can't be opened skips the loop and gives an empty list.
        for (dirent* entry; dir && (entry = readdir(dir));)
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        if (dir) closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The answers are typed in the order of the questions: model, texture, VRML file. Leave out
    // the box answers only where no dialog is expected; a test that expects dialogs passes one
    // answer for each, or more than enough.
    converter_outcome convert(const std::string& obj, const std::string& texture,
                              const std::string& vrml, std::deque<box_answer> answers = {}) {
        converter_run run;
        run.directory = directory;
        run.answers = {obj, texture, vrml};
        run.box_answers = std::move(answers);
        return run_converter(run);
    }

    std::string directory;
};

TEST_F(conversion_test, worked_example_byte_for_byte) {
    write("model.obj", worked_example_obj);
    converter_outcome outcome = convert("model.obj", "tex.jpg", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    // The corners have no normals, so the second texture coordinate is written as 1 minus its
    // value: "vt 0 0" becomes "0.0000 1.0000" and "vt 0 1" becomes "0.0000 0.0000". Face indices
    // drop from 1-based to 0-based, and -1 ends the face.
    std::vector<std::string> lines = scene("\"tex.jpg\"", {"0 0 0,", "1 0 0,", "0 1 0,"},
                                           {"0.0000 1.0000,", "1.0000 1.0000,", "0.0000 0.0000,"},
                                           {" 0 ,  1 ,  2 , -1,"}, {" 0 ,  1 ,  2 , -1,"});
    // Checks the helper itself: 43 fixed lines plus 3 points, 3 texture points and one line in
    // each index list make 51.
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(read("model.wrl"), with_line_ends(lines));
    EXPECT_EQ(files(), (std::vector<std::string>{"model.obj", "model.wrl"})); // work files gone
    EXPECT_EQ(read("model.obj"), worked_example_obj);
}

TEST_F(conversion_test, nine_index_faces_keep_v_and_hide_normals) {
    // Here the lines end in a bare LF, yet the output still has CR LF. The normal indices 7 to 9
    // go beyond the single vn record and leave no trace in the output.
    write("model.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                       "vn 0 0 1\nf 1/1/7 2/2/8 3/3/9\n");
    // The blanks around the texture name are expected to be trimmed before it goes into the url.
    converter_outcome outcome = convert("model.obj", "  tex.jpg  ", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    // With a third index in the corners the second texture coordinate stays as it is: "vt 0 1"
    // gives "0.0000 1.0000", where the worked example gives "0.0000 0.0000".
    EXPECT_EQ(read("model.wrl"),
              with_line_ends(scene("\"tex.jpg\"", {"0 0 0,", "1 0 0,", "0 1 0,"},
                                   {"0.0000 0.0000,", "1.0000 0.0000,", "0.0000 1.0000,"},
                                   {" 0 ,  1 ,  2 , -1,"}, {" 0 ,  1 ,  2 , -1,"})));
}

TEST_F(conversion_test, final_screen) {
    write("model.obj", worked_example_obj);
    converter_outcome outcome = convert("model.obj", "tex.jpg", "model.wrl");
    // 24 scrolling rows plus the bottom row with the prompt. The check is fatal because the lambda
    // below indexes the rows without a bounds check.
    ASSERT_EQ(outcome.rows.size(), 25u);
    // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
    // an empty string.
    auto row = [&](int n) { // 1-based, without trailing blanks
        std::string text = outcome.rows[n - 1];
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    // 27 rows were printed in the 24-row region: the first four scrolled away.
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), " This program will only read ASCII obj files");
    EXPECT_EQ(row(10), "");
    EXPECT_EQ(row(11), " ENTER OBJ file (.obj):");
    EXPECT_EQ(row(12), "? model.obj");
    EXPECT_EQ(row(14), "? tex.jpg");
    EXPECT_EQ(row(16), "? model.wrl");
    EXPECT_EQ(row(19), " insert geometry points");
    EXPECT_EQ(row(20), " insert texture points");
    EXPECT_EQ(row(21), " insert geometry index");
    EXPECT_EQ(row(22), " insert texture index");
    EXPECT_EQ(row(23), " Done !");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(row(25), "Press any key to continue");
}

// The part of a shown box that the tests compare: its title, which holds the error number, and the
// line number from its text.
struct dialog {
    std::string title;
    uint32_t line;
};

std::vector<dialog> dialogs_of(const converter_outcome& outcome) {
    std::vector<dialog> shown;
    for (const shown_box& box : outcome.boxes) {
        // The text looks like "Line:65\nFile not found\nContinue?". Skipping five characters
        // leaves "65\n...", and atoi stops at the line break, giving 65. The text must be at least
        // five characters long.
        uint32_t line = static_cast<uint32_t>(std::atoi(box.text.c_str() + 5)); // after "Line:"
        shown.push_back({box.title, line});
    }
    return shown;
}

// Joins the dialogs into one string such as "Unhandled Error #53 at 65; ", so that a failed
// comparison prints the whole sequence. Each entry ends in "; ", which keeps a prefix comparison
// from matching half a line number.
std::string describe(const std::vector<dialog>& dialogs) {
    std::string text;
    for (const dialog& d : dialogs) text += d.title + " at " + std::to_string(d.line) + "; ";
    return text;
}

TEST_F(conversion_test, missing_obj_file_answered_yes_throughout) {
    // Twenty answers are more than the seven dialogs expected, so an additional dialog would show
    // up in the comparison and not run out of answers.
    converter_outcome outcome =
        convert("missing.obj", "tex.jpg", "out.wrl", std::deque<box_answer>(20, box_answer::yes));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(describe(dialogs_of(outcome)),
              "Unhandled Error #53 at 65; Unhandled Error #52 at 77; Unhandled Error #52 at 106; "
              "Unhandled Error #62 at 143; Unhandled Error #62 at 167; Unhandled Error #62 at 183; "
              "Unhandled Error #62 at 200; ");
    // Answering yes carries the run on with blank data, and each list gets one entry from it: a
    // point with no text, a texture point of 0 and 1 - 0, and a face whose indices are all -1, as
    // index 0 less one would give.
    EXPECT_EQ(read("out.wrl"),
              with_line_ends(scene("\"tex.jpg\"", {","}, {"0.0000 1.0000,"}, {"-1 , -1 , -1 , -1,"},
                                   {"-1 , -1 , -1 , -1,"})));
    // Neither a model file nor a work file may be left behind: the failed open must not create
    // missing.obj.
    EXPECT_EQ(files(), (std::vector<std::string>{"out.wrl"}));
}

TEST_F(conversion_test, missing_obj_file_answered_no_stops_with_the_vrml_file_created_empty) {
    converter_outcome outcome = convert("missing.obj", "tex.jpg", "out.wrl", {box_answer::no});
    // Status 2 marks a run ended by the answer no; runs answered yes to the end give 0.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(describe(dialogs_of(outcome)), "Unhandled Error #53 at 65; ");
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].text, "Line:65\nFile not found\nContinue?");
    // Needed beside the next check, because read() returns an empty string for a missing file as
    // well.
    EXPECT_TRUE(exists("out.wrl"));
    EXPECT_EQ(read("out.wrl"), "");
}

TEST_F(conversion_test, awkward_models_end_in_dialogs_never_in_a_crash) {
    // A directory that bears the model's name: it exists but can't be opened as a file, so the
    // dialog differs from the one for a missing file.
    mkdir((directory + "/folder.obj").c_str(), 0755);
    write("empty.obj", "");
    // The explicit length keeps the NUL bytes, at which a plain C string would end. It counts the
    // twelve bytes written out plus the literal's own terminating NUL. The literal is split after
    // \x7f because the E that follows is a hex digit and would be taken into the escape.
    write("binary.obj", std::string("\x7f"
                                    "ELF\0\x01\x1a\xff\r\n\0v",
                                    13));
    write("no_vt.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    write("no_faces.obj", "v 0 0 0\nvt 0 0\n");
    // Holds only the first dialogs of a run; those that follow are left open.
    struct row {
        const char* obj;
        const char* first_dialogs;
    } rows[] = {
        {"folder.obj", "Unhandled Error #70 at 65; Unhandled Error #52 at 77; "},
        {"empty.obj", "Unhandled Error #62 at 77; Unhandled Error #62 at 143; "},
        {"binary.obj", "Unhandled Error #62 at 143; "},
        {"no_vt.obj", "Unhandled Error #62 at 167; "},
        {"no_faces.obj", "Unhandled Error #62 at 183; "},
    };
    for (const row& r : rows) {
        converter_outcome outcome =
            convert(r.obj, "t.jpg", "out.wrl", std::deque<box_answer>(20, box_answer::yes));
        EXPECT_EQ(outcome.status, 0) << r.obj;
        // With start position 0, rfind can match only at the beginning, so 0 means "starts with"
        // and npos means it doesn't.
        EXPECT_EQ(describe(dialogs_of(outcome)).rfind(r.first_dialogs, 0), 0u)
            << r.obj << ": " << describe(dialogs_of(outcome));
        // The work file has to be gone even though the run went through errors.
        EXPECT_FALSE(exists("TEMP_F.TMP")) << r.obj;
    }
    EXPECT_EQ(read("empty.obj"), "");
}

TEST_F(conversion_test, vrml_file_never_opened_over_the_model) {
    write("model.obj", worked_example_obj);
    // The "./" spells the model's path differently, so a plain comparison of the two typed names
    // would miss that they are one file. Opening it for output would have emptied the model before
    // it was read.
    converter_outcome outcome = convert("model.obj", "tex.jpg", "./model.obj",
                                        std::deque<box_answer>(500, box_answer::yes));
    EXPECT_EQ(outcome.status, 0);
    std::vector<dialog> dialogs = dialogs_of(outcome);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs[0].title, "Unhandled Error #64");
    EXPECT_EQ(dialogs[0].line, 64u);
    EXPECT_EQ(read("model.obj"), worked_example_obj);

    // The same clash from the other side: the model is given the name of a work file. It is
    // reported at 65, where the model is opened, and not at 64, where the VRML file is.
    converter_outcome work_file =
        convert("TEMP_V.TMP", "tex.jpg", "out.wrl", std::deque<box_answer>(500, box_answer::yes));
    ASSERT_FALSE(work_file.boxes.empty());
    EXPECT_EQ(dialogs_of(work_file)[0].title, "Unhandled Error #64");
    EXPECT_EQ(dialogs_of(work_file)[0].line, 65u);
}

// A batch run keeps its work files in a directory of its own: they are made and
// deleted there, and the name checks look at them there, not in the current one.
TEST_F(conversion_test, work_files_in_a_work_directory_of_their_own) {
    write("model.obj", worked_example_obj);
    std::string work = directory + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    // This setting belongs to the process, and the forked converter inherits it. It stays in force
    // for both conversions below.
    set_work_directory(work + "/");
    // The VRML file bears the name of a work file, but the work files now live in another
    // directory, so there is no clash.
    converter_outcome outcome = convert("model.obj", "tex.jpg", "TEMP_V.TMP");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty()); // no work file of this run is called that here
    EXPECT_EQ(files(), (std::vector<std::string>{"TEMP_V.TMP", "model.obj", "work"}));
    EXPECT_NE(read("TEMP_V.TMP").find("point ["), std::string::npos);

    // Now the VRML file's path leads into the work directory and does meet a work file, so the
    // open must be refused.
    converter_outcome over_work_file = convert("model.obj", "tex.jpg", work + "/TEMP_VT.TMP",
                                               std::deque<box_answer>(500, box_answer::yes));
    // Reset before the assertions that follow: a fatal one returns at once, and the setting would
    // then carry over to later tests in this process.
    set_work_directory("");
    ASSERT_FALSE(over_work_file.boxes.empty());
    EXPECT_EQ(dialogs_of(over_work_file)[0].title, "Unhandled Error #64");
    EXPECT_EQ(dialogs_of(over_work_file)[0].line, 64u);
    DIR* dir = opendir(work.c_str());
    ASSERT_NE(dir, nullptr);
    // Counts by hand, since files() looks at the run's directory and hides names that start with a
    // dot.
    int entries = 0;
    while (readdir(dir)) ++entries;
    closedir(dir);
    EXPECT_EQ(entries, 2) << "work files left in the work directory"; // "." and ".."
}

TEST_F(conversion_test, mended_records) {
    // Far more digits than a double holds. The expected output repeats them, so a coordinate must
    // be passed on as text and not be read as a number and printed again.
    std::string long_point = "v 1.000000000000000000000000000000 2.000000000000000000000000000000 "
                             "3.000000000000000000000000000005";
    // A fourth number is a weight: a point of six would carry a colour, and a model
    // with colours takes its own form.
    write("model.obj", long_point + "\n" +
                           "v 1 2 3 0.2\n"
                           "v 1]} 5 6\n"
                           "v 0 0 1\n"
                           "vt 0.25 0.5 0\n"
                           "vt 12.5 2.5\n"
                           "vt 1 1\n"
                           "vt 0 1\n"
                           "f 1/1 2/2 3/3 4/4\n"             // quad
                           "f -4/-4 -3/-3 -2/-2 -1/-1 1/1\n" // relative pentagon
    );
    // The name holds a quote, a backslash and the byte 82, which is é in the DOS code pages. In
    // the url the first two get a backslash before them, and the byte becomes the UTF-8 pair C3
    // A9.
    converter_outcome outcome = convert("model.obj", "a\"b\\c\x82.jpg", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty()) << describe(dialogs_of(outcome));
    // The quad becomes a fan from its first corner: 0 1 2 and 0 2 3. With four points the relative
    // indices -4 to -1 mean 0 to 3, so the pentagon has the corners 0 1 2 3 0 and gives three
    // triangles, the last being 0 3 0.
    std::string faces[] = {" 0 ,  1 ,  2 , -1,", " 0 ,  2 ,  3 , -1,", " 0 ,  1 ,  2 , -1,",
                           " 0 ,  2 ,  3 , -1,", " 0 ,  3 ,  0 , -1,"};
    std::vector<std::string> face_lines(std::begin(faces), std::end(faces));
    EXPECT_EQ(read("model.wrl"),
              with_line_ends(
                  scene("\"a\\\"b\\\\c\xc3\xa9.jpg\"",
                        {long_point.substr(2) + ",", "1 2 3,", "0 5 6,", "0 0 1,"},
                        {"0.2500 0.5000,", "12.5000 -1.5000,", "1.0000 0.0000,", "0.0000 0.0000,"},
                        face_lines, face_lines)));
}

// Real-world face records: every face comes out as the model means it, or is
// dropped with one dialog; the faces after it never go out of step.
TEST_F(conversion_test, faces_as_the_model_means_them) {
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    const std::string square_uv = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    using lines = std::vector<std::string>;
    // The square's texture points in both forms: flipped has 1 minus the second coordinate, kept
    // has it unchanged. One form holds for the whole file. In the two rows that mix corners with
    // and without normals the last face decides: ending without normals gives flipped, ending with
    // them gives kept.
    const lines flipped = {"0.0000 1.0000,", "1.0000 1.0000,", "1.0000 0.0000,", "0.0000 0.0000,"};
    const lines kept = {"0.0000 0.0000,", "1.0000 0.0000,", "1.0000 1.0000,", "0.0000 1.0000,"};
    // The two triangles of the square's fan, in the padded form in which the index lists are
    // written.
    const std::string first = " 0 ,  1 ,  2 , -1,", second = " 0 ,  2 ,  3 , -1,";
    // One model and the lists expected from it. A corner without a texture index gets texture
    // index 0. In the bad-index row six of eight faces are dropped; -2147483652 is there because
    // adding the four points gives -2147483648, the lowest 32-bit integer. In the concave row a
    // fan would contain the triangle 0 2 3, which turns the opposite way to the polygon, so other
    // triangles are expected: five corners give three of them.
    struct row {
        const char* label;
        std::string obj;
        lines texture_points, coordinate_indices, texture_indices;
        std::string dialogs;
    } rows[] = {
        {"a face without texture indices in a textured model",
         square + square_uv + "f 1/1 2/2 3/3\nf 2 4 3\n",
         flipped,
         {first, " 1 ,  3 ,  2 , -1,"},
         {first, " 0 ,  0 ,  0 , -1,"},
         ""},
        {"normals without texture indices",
         square + square_uv + "f 1//1 2//1 3//1\n",
         kept,
         {first},
         {" 0 ,  0 ,  0 , -1,"},
         ""},
        {"tabs and runs of separators between corners",
         square + square_uv + "f 1/1\t2/2\t3/3\nf  1/1 \t 3/3\t\t4/4 \t\n",
         flipped,
         {first, second},
         {first, second},
         ""},
        {"a decimal comma",
         square + "vt 0,5 0,5\nvt 1 0\nvt 1 1\nf 1/1 2/2 3/3\nf 1/3 3/3 4/2\n",
         {"0.0000 1.0000,", "1.0000 1.0000,", "1.0000 0.0000,"},
         {first, second},
         {first, " 2 ,  2 ,  1 , -1,"},
         ""},
        {"corners with normals, then without",
         square + square_uv + "vn 0 0 1\nf 1/1/1 2/2/1 3/3/1\nf 1/1 3/3 4/4\n",
         flipped,
         {first, second},
         {first, second},
         ""},
        {"corners without normals, then with",
         square + square_uv + "vn 0 0 1\nf 1/1 2/2 3/3\nf 1/1/1 3/3/1 4/4/1\n",
         kept,
         {first, second},
         {first, second},
         ""},
        {"too few corners",
         square + square_uv + "f\nf 1/1 2/2\nf   \t\nf 1/1 3/3 4/4\n",
         flipped,
         {second},
         {second},
         ""},
        {"bad indices: one dialog, the faces dropped",
         square + square_uv +
             "f 1/1 2/2 5/3\nf 0/1 2/2 3/3\nf 1/1 2/2 3/3\nf 1/5 2/2 3/3\nf -5/1 2/2 3/3\n"
             "f -2147483652/1 2/1 3/1\nf 1/x 2/2 3/3\nf 1/1 3/3 4/4 # a comment\n",
         flipped,
         {first, second},
         {first, second},
         "Unhandled Error #9 at 92; "},
        {"relative indices",
         square + square_uv + "f -4/-4 -3/-3 -2/-2\nf -4/1 -2/-2 -1/-1\n",
         flipped,
         {first, second},
         {first, second},
         ""},
        {"plus-signed indices are whole numbers",
         square + square_uv + "f 1 2 +3\nf 1/+1 3/3 +4/+004\n",
         flipped,
         {first, second},
         {" 0 ,  0 ,  0 , -1,", second},
         ""},
        {"a slightly bent convex quad keeps the fan",
         "v -81.32918548583984 18.07828712463379 -278.47402954101562\n"
         "v -84.63681793212891 22.53794860839844 -280.96600341796875\n"
         "v -81.33943939208984 22.39558219909668 -277.92031860351562\n"
         "v -81.34359741210938 22.23648262023926 -277.93112182617188\n"
         "vt 0 0\nf 1/1 2/1 3/1 4/1\n",
         {"0.0000 1.0000,"},
         {first, second},
         {" 0 ,  0 ,  0 , -1,", " 0 ,  0 ,  0 , -1,"},
         ""},
        {"concave polygons are clipped, not fanned (the first with a corner repeated in its notch)",
         "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 1 0.5 0\nv 0 2 0\n" + square_uv +
             "f 1/1 2/2 3/3 4/4 4/4\nf 1/1 2/2 3/3 4/4 5/4\n",
         flipped,
         {" 3 ,  0 ,  1 , -1,", " 3 ,  1 ,  2 , -1,", " 3 ,  3 ,  2 , -1,", " 1 ,  2 ,  3 , -1,",
          " 0 ,  1 ,  3 , -1,", " 4 ,  0 ,  3 , -1,"},
         {" 3 ,  0 ,  1 , -1,", " 3 ,  1 ,  2 , -1,", " 3 ,  3 ,  2 , -1,", " 1 ,  2 ,  3 , -1,",
          " 0 ,  1 ,  3 , -1,", " 3 ,  0 ,  3 , -1,"},
         ""},
    };
    for (const row& r : rows) {
        write("model.obj", r.obj);
        // The spare yes answers let a run with unexpected dialogs go on, so the comparison below
        // can list them.
        converter_outcome outcome =
            convert("model.obj", "t.jpg", "out.wrl", std::deque<box_answer>(20, box_answer::yes));
        EXPECT_EQ(outcome.status, 0) << r.label;
        EXPECT_EQ(describe(dialogs_of(outcome)), r.dialogs) << r.label;
        std::string vrml = read("out.wrl");
        std::vector<std::string> points;
        // Takes the expected points from the model's own text: for "v 0 0 0\n" it cuts out "0 0 0"
        // and adds the comma. Comparing with "v " passes over vt and vn. Every model in the table
        // must end its last line with "\n": without it find returns npos, npos + 1 wraps to 0, and
        // the loop starts over without end.
        for (size_t at = 0; at < r.obj.size(); at = r.obj.find('\n', at) + 1)
            if (r.obj.compare(at, 2, "v ") == 0)
                points.push_back(r.obj.substr(at + 2, r.obj.find('\n', at) - at - 2) + ",");
        EXPECT_EQ(vrml, with_line_ends(scene("\"t.jpg\"", points, r.texture_points,
                                             r.coordinate_indices, r.texture_indices)))
            << r.label;
    }
}

TEST_F(conversion_test, keys_typed_during_the_conversion_do_not_end_the_wait) {
    // Points enough to make the conversion outlast the typing of the last keys: a
    // conversion of a few milliseconds could end before they arrive.
    std::string model = worked_example_obj;
    for (int i = 0; i < 20000; ++i) model += "v 0.5 0.5 0.5\r\n";
    write("model.obj", model);
    converter_run run;
    run.directory = directory;
    // The \r enters the third answer, so x, y and z arrive while the conversion is running.
    run.answers = {"model.obj", "tex.jpg", "model.wrl\rxyz"};
    // The harness closes the window at the final prompt. Had one of the early keys been taken as
    // the awaited key press, the run would have ended by itself and ended_by_close would be false.
    run.close_at_prompt = true;
    converter_outcome outcome = run_converter(run);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.ended_by_close);
    EXPECT_TRUE(exists("model.wrl"));

    // The counterpart without early keys shows that the prompt does end on a key pressed after it
    // appears.
    run.answers.back() = "model.wrl";
    run.close_at_prompt = false;
    EXPECT_FALSE(run_converter(run).ended_by_close); // one key press ends it
}

TEST_F(conversion_test, closing_the_window_at_the_second_question) {
    write("model.obj", worked_example_obj);
    converter_run run;
    run.directory = directory;
    run.answers = {"model.obj", "tex.jpg", "model.wrl"};
    // The window closes after the model's name is entered, before the texture question is
    // answered. No VRML or work file may exist by then.
    run.close_after_answers = 1;
    converter_outcome outcome = run_converter(run);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(files(), (std::vector<std::string>{"model.obj"}));
    // Index 17 is row 18. On the final screen of a full run the texture answer stands in row 14,
    // after four rows have scrolled away; here nothing has scrolled yet, so it is 14 + 4.
    EXPECT_EQ(outcome.rows.at(17).substr(0, 3), "?  "); // the second answer never came
}
} // namespace

namespace {
// Faults planted in the child's system calls. They follow bytes, not calls, as real
// faults do: the disk fills when a file reaches a size, a byte of the medium cannot
// be read, the user closes the window while a file is being written.
enum class fault_kind { disk_full, short_write, bad_read, close_box };
// One fault, tied to a file and a byte offset counted from 0. Bytes before that offset can still
// be written. Table rows that leave out the last field get a file system that can reserve space.
struct planted_fault {
    const char* label;
    const char* file; // the file's name in the run's directory
    long at;          // the byte where the fault begins
    fault_kind kind;
    bool no_reservations = false; // the file system cannot reserve space for the file
};
planted_fault fault; // set by the test before the fork, read in the child

// Finds a handle's file through the links Linux keeps in /proc/self/fd and compares only the last
// part of the path. A failed lookup, or a target without a slash such as a pipe, counts as no
// match, so the call goes to the system untouched.
bool handle_names(int handle, const char* file) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    // readlink doesn't add a terminating NUL, so one byte is held back for it.
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    const char* base = std::strrchr(target, '/');
    return base && std::strcmp(base + 1, file) == 0;
}

ssize_t planted_pwrite(int handle, const void* bytes, size_t count, off_t offset) {
    // True when the write covers the byte at fault.at itself; a write that ends just before it
    // passes. The handle's name is looked up last, only for writes that reach the offset.
    bool reaches = offset + static_cast<off_t>(count) > fault.at;
    if (fault.kind == fault_kind::bad_read || !reaches || !handle_names(handle, fault.file))
        return system_file_calls.pwrite(handle, bytes, count, offset);
    if (fault.kind == fault_kind::close_box) {
        // The close box, then time for the shutdown to ask the program to stop.
        if (close_requested.fetch_or(1) == 0) usleep(300 * 1000);
        return system_file_calls.pwrite(handle, bytes, count, offset);
    }
    // The bytes before the fault are written first. With the fault at 6000, 20 bytes at 5990 leave
    // room for 10, and the call returns 10. A further attempt at 6000 has no room left and gets 0
    // for a short write, or ENOSPC for a full disk.
    off_t room = fault.at - offset;
    if (room > 0) return system_file_calls.pwrite(handle, bytes, static_cast<size_t>(room), offset);
    if (fault.kind == fault_kind::short_write) return 0;
    errno = ENOSPC;
    return -1;
}

ssize_t planted_pread(int handle, void* buffer, size_t count, off_t offset) {
    // A read that covers the faulty byte fails as a whole, including the good bytes before it, so
    // how much is read at once affects when the fault is met.
    if (fault.kind == fault_kind::bad_read && offset + static_cast<off_t>(count) > fault.at &&
        handle_names(handle, fault.file)) {
        errno = EIO;
        return -1;
    }
    return system_file_calls.pread(handle, buffer, count, offset);
}

// A disk that is full at a byte (or that takes no more after it) refuses to reserve
// space past it too. The close box follows the bytes as they reach the system, so its
// file system reserves nothing: every statement's bytes go out as it ends.
int planted_fallocate(int handle, int mode, off_t offset, off_t length) {
    bool on_file = handle_names(handle, fault.file);
    if (on_file && (fault.no_reservations || fault.kind == fault_kind::close_box)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    bool fills = fault.kind == fault_kind::disk_full || fault.kind == fault_kind::short_write;
    // A reservation that ends exactly at the fault's offset is still granted.
    if (on_file && fills && offset + length > fault.at) {
        errno = ENOSPC;
        return -1;
    }
    return system_file_calls.fallocate(handle, mode, offset, length);
}

// Run through child_setup, in the forked converter, so the calls of the test process stay as they
// were. The originals remain reachable through system_file_calls, which the planted functions use
// to pass calls on without calling themselves.
void plant_fault() {
    host_calls.pwrite = planted_pwrite;
    host_calls.pread = planted_pread;
    host_calls.fallocate = planted_fallocate;
}

// A textured grid of columns x rows cells, two triangles each.
std::string grid_obj(int columns, int rows) {
    // Points go row by row, (columns + 1) x (rows + 1) of them, with the texture points in the
    // same order, so one number serves as both indices of a corner. A 10 x 10 grid has 121 points,
    // 121 texture points and 200 faces.
    std::ostringstream obj;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) obj << "v " << x << ' ' << y << " 0\r\n";
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            obj << "vt " << double(x) / columns << ' ' << double(y) / rows << "\r\n";
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // The cell's corners as 1-based indices; c and d lie one grid row further on. For the
            // first cell of 10 columns a is 1, b is 2, c is 12 and d is 13, giving the triangles 1
            // 2 13 and 1 13 12.
            int a = y * (columns + 1) + x + 1, b = a + 1, c = a + columns + 1, d = c + 1;
            obj << "f " << a << '/' << a << ' ' << b << '/' << b << ' ' << d << '/' << d << "\r\n";
            obj << "f " << a << '/' << a << ' ' << d << '/' << d << ' ' << c << '/' << c << "\r\n";
        }
    return obj.str();
}

TEST_F(conversion_test, faults_give_the_dialogs_of_unbuffered_files) {
    write("grid.obj", grid_obj(10, 10));
    // The comma operator makes the conversion finish before its file is read. This faultless
    // result is the reference for the damaged ones.
    std::string complete = (convert("grid.obj", "g.jpg", "grid.wrl"), read("grid.wrl"));
    // The faults in the VRML file lie at byte 6000 at most, so the complete file must be longer
    // than that for them to strike.
    ASSERT_GT(complete.size(), 9000u);
    // The dialogs and the bytes the VRML file kept, as the files gave them when every
    // transfer was its own system call.
    struct row {
        // The disk-full faults appear twice, with and without space reservation, and expect the
        // same dialogs and sizes: whether the reservation or the write itself is refused must make
        // no difference to the user.
        planted_fault planted;
        const char* dialogs;
        size_t vrml_bytes;
    } rows[] = {
        {{"the disk fills during the VRML file", "grid.wrl", 6000, fault_kind::disk_full},
         "Unhandled Error #61 at 190; Unhandled Error #61 at 190; Unhandled Error #61 at 190; "
         "Unhandled Error #61 at 190; ",
         6000},
        {{"the disk fills during a work file", "TEMP_VT.TMP", 700, fault_kind::disk_full},
         "Unhandled Error #61 at 90; Unhandled Error #61 at 90; Unhandled Error #61 at 90; "
         "Unhandled Error #61 at 90; ",
         0},
        {{"a short write of the VRML file", "grid.wrl", 3001, fault_kind::short_write},
         "Unhandled Error #75 at 169; Unhandled Error #75 at 169; Unhandled Error #75 at 169; "
         "Unhandled Error #75 at 169; ",
         3001},
        {{"the disk fills during the VRML file, which cannot reserve space", "grid.wrl", 6000,
          fault_kind::disk_full, true},
         "Unhandled Error #61 at 190; Unhandled Error #61 at 190; Unhandled Error #61 at 190; "
         "Unhandled Error #61 at 190; ",
         6000},
        {{"the disk fills during a work file, which cannot reserve space", "TEMP_VT.TMP", 700,
          fault_kind::disk_full, true},
         "Unhandled Error #61 at 90; Unhandled Error #61 at 90; Unhandled Error #61 at 90; "
         "Unhandled Error #61 at 90; ",
         0},
        {{"a byte of the model cannot be read", "grid.obj", 2500, fault_kind::bad_read},
         "Unhandled Error #75 at 77; Unhandled Error #75 at 77; Unhandled Error #75 at 77; "
         "Unhandled Error #75 at 77; ",
         0},
    };
    for (const row& r : rows) {
        fault = r.planted;
        converter_run run;
        run.directory = directory;
        run.answers = {"grid.obj", "g.jpg", "grid.wrl"};
        // Three times yes, then no. The failure comes back after each yes, which gives four
        // dialogs at the same line, and the no ends the run with status 2.
        run.box_answers = {box_answer::yes, box_answer::yes, box_answer::yes, box_answer::no};
        run.child_setup = plant_fault;
        converter_outcome outcome = run_converter(run);
        std::string vrml = read("grid.wrl");
        EXPECT_EQ(describe(dialogs_of(outcome)), r.dialogs) << r.planted.label;
        EXPECT_EQ(outcome.status, 2) << r.planted.label;
        // The VRML file of the previous conversion is still there when a run starts, so a size of
        // 0 also shows that the run emptied it before the fault struck.
        EXPECT_EQ(vrml.size(), r.vrml_bytes) << r.planted.label;
        // What was kept must be an exact beginning of the faultless file, with no gap and no bytes
        // out of order.
        EXPECT_EQ(vrml, complete.substr(0, vrml.size())) << r.planted.label;
    }
}

TEST_F(conversion_test, closing_the_window_while_the_vrml_file_is_written) {
    write("grid.obj", grid_obj(10, 10));
    std::string complete = (convert("grid.obj", "g.jpg", "grid.wrl"), read("grid.wrl"));
    fault = {"the close box", "grid.wrl", 5000, fault_kind::close_box};
    converter_run run;
    run.directory = directory;
    run.answers = {"grid.obj", "g.jpg", "grid.wrl"};
    run.child_setup = plant_fault;
    converter_outcome outcome = run_converter(run);
    EXPECT_TRUE(outcome.ended_by_close);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    // Every statement up to the one that wrote byte 5000 is in the file, whole.
    size_t line_end = complete.find("\r\n", 5000 - 1);
    // The search starts at 4999 because byte 5000 may be the LF of a pair whose CR is at 4999;
    // that line is then the one that reached the fault. The 2 added below takes in the line end
    // itself.
    ASSERT_NE(line_end, std::string::npos);
    EXPECT_EQ(read("grid.wrl"), complete.substr(0, line_end + 2));
}
} // namespace

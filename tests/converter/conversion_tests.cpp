// Whole conversions through the headless harness: the real converter on the real
// threads, answers typed into the key queue, dialogs answered by the test, the
// files it wrote read back, the final screen as text.
#include "runtime/program/work_directory.h"
#include "tests/converter/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {
const char* const worked_example_obj = "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n"
                                       "vt 0 0\r\nvt 1 0\r\nvt 0 1\r\n"
                                       "f 1/1 2/2 3/3\r\n";

// The scene around the lists, as lines without their CR LF.
std::vector<std::string> scene(const std::string& url, const std::vector<std::string>& points,
                               const std::vector<std::string>& texture_points,
                               const std::vector<std::string>& coordinate_indices,
                               const std::vector<std::string>& texture_indices) {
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
    add({"0.0 0.0 0.0", "]", "}", "texCoord", "TextureCoordinate {", "point ["});
    add(texture_points);
    add({"0.0 0.0", "]", "}", "solid FALSE", "creaseAngle 0.5", "coordIndex ["});
    add(coordinate_indices);
    add({"]", "texCoordIndex ["});
    add(texture_indices);
    add({"]", "}", "}", "]", "}"});
    return lines;
}

std::string with_line_ends(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class conversion_test : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillform-conversion-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
    }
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
        std::vector<std::string> names;
        DIR* dir = opendir(directory.c_str());
        for (dirent* entry; dir && (entry = readdir(dir));)
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        if (dir) closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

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
    std::vector<std::string> lines = scene("\"tex.jpg\"", {"0 0 0,", "1 0 0,", "0 1 0,"},
                                           {"0.0000 1.0000,", "1.0000 1.0000,", "0.0000 0.0000,"},
                                           {" 0 ,  1 ,  2 , -1,"}, {" 0 ,  1 ,  2 , -1,"});
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(read("model.wrl"), with_line_ends(lines));
    EXPECT_EQ(files(), (std::vector<std::string>{"model.obj", "model.wrl"})); // work files gone
    EXPECT_EQ(read("model.obj"), worked_example_obj);
}

TEST_F(conversion_test, nine_index_faces_keep_v_and_hide_normals) {
    write("model.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                       "vn 0 0 1\nf 1/1/7 2/2/8 3/3/9\n");
    converter_outcome outcome = convert("model.obj", "  tex.jpg  ", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(read("model.wrl"),
              with_line_ends(scene("\"tex.jpg\"", {"0 0 0,", "1 0 0,", "0 1 0,"},
                                   {"0.0000 0.0000,", "1.0000 0.0000,", "0.0000 1.0000,"},
                                   {" 0 ,  1 ,  2 , -1,"}, {" 0 ,  1 ,  2 , -1,"})));
}

TEST_F(conversion_test, final_screen) {
    write("model.obj", worked_example_obj);
    converter_outcome outcome = convert("model.obj", "tex.jpg", "model.wrl");
    ASSERT_EQ(outcome.rows.size(), 25u);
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

struct dialog {
    std::string title;
    uint32_t line;
};

std::vector<dialog> dialogs_of(const converter_outcome& outcome) {
    std::vector<dialog> shown;
    for (const shown_box& box : outcome.boxes) {
        uint32_t line = static_cast<uint32_t>(std::atoi(box.text.c_str() + 5)); // after "Line:"
        shown.push_back({box.title, line});
    }
    return shown;
}

std::string describe(const std::vector<dialog>& dialogs) {
    std::string text;
    for (const dialog& d : dialogs) text += d.title + " at " + std::to_string(d.line) + "; ";
    return text;
}

TEST_F(conversion_test, missing_obj_file_answered_yes_throughout) {
    converter_outcome outcome =
        convert("missing.obj", "tex.jpg", "out.wrl", std::deque<box_answer>(20, box_answer::yes));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(describe(dialogs_of(outcome)),
              "Unhandled Error #53 at 65; Unhandled Error #52 at 77; Unhandled Error #52 at 106; "
              "Unhandled Error #62 at 143; Unhandled Error #62 at 167; Unhandled Error #62 at 183; "
              "Unhandled Error #62 at 200; ");
    EXPECT_EQ(read("out.wrl"),
              with_line_ends(scene("\"tex.jpg\"", {","}, {"0.0000 1.0000,"}, {"-1 , -1 , -1 , -1,"},
                                   {"-1 , -1 , -1 , -1,"})));
    EXPECT_EQ(files(), (std::vector<std::string>{"out.wrl"}));
}

TEST_F(conversion_test, missing_obj_file_answered_no_stops_with_the_vrml_file_created_empty) {
    converter_outcome outcome = convert("missing.obj", "tex.jpg", "out.wrl", {box_answer::no});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(describe(dialogs_of(outcome)), "Unhandled Error #53 at 65; ");
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].text, "Line:65\nFile not found\nContinue?");
    EXPECT_TRUE(exists("out.wrl"));
    EXPECT_EQ(read("out.wrl"), "");
}

TEST_F(conversion_test, awkward_models_end_in_dialogs_never_in_a_crash) {
    mkdir((directory + "/folder.obj").c_str(), 0755);
    write("empty.obj", "");
    write("binary.obj", std::string("\x7f"
                                    "ELF\0\x01\x1a\xff\r\n\0v",
                                    13));
    write("no_vt.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    write("no_faces.obj", "v 0 0 0\nvt 0 0\n");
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
        EXPECT_EQ(describe(dialogs_of(outcome)).rfind(r.first_dialogs, 0), 0u)
            << r.obj << ": " << describe(dialogs_of(outcome));
        EXPECT_FALSE(exists("TEMP_F.TMP")) << r.obj;
    }
    EXPECT_EQ(read("empty.obj"), "");
}

TEST_F(conversion_test, vrml_file_never_opened_over_the_model) {
    write("model.obj", worked_example_obj);
    converter_outcome outcome = convert("model.obj", "tex.jpg", "./model.obj",
                                        std::deque<box_answer>(500, box_answer::yes));
    EXPECT_EQ(outcome.status, 0);
    std::vector<dialog> dialogs = dialogs_of(outcome);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs[0].title, "Unhandled Error #64");
    EXPECT_EQ(dialogs[0].line, 64u);
    EXPECT_EQ(read("model.obj"), worked_example_obj);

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
    set_work_directory(work + "/");
    converter_outcome outcome = convert("model.obj", "tex.jpg", "TEMP_V.TMP");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty()); // no work file of this run is called that here
    EXPECT_EQ(files(), (std::vector<std::string>{"TEMP_V.TMP", "model.obj", "work"}));
    EXPECT_NE(read("TEMP_V.TMP").find("point ["), std::string::npos);

    converter_outcome over_work_file = convert("model.obj", "tex.jpg", work + "/TEMP_VT.TMP",
                                               std::deque<box_answer>(500, box_answer::yes));
    set_work_directory("");
    ASSERT_FALSE(over_work_file.boxes.empty());
    EXPECT_EQ(dialogs_of(over_work_file)[0].title, "Unhandled Error #64");
    EXPECT_EQ(dialogs_of(over_work_file)[0].line, 64u);
    DIR* dir = opendir(work.c_str());
    ASSERT_NE(dir, nullptr);
    int entries = 0;
    while (readdir(dir)) ++entries;
    closedir(dir);
    EXPECT_EQ(entries, 2) << "work files left in the work directory"; // "." and ".."
}

TEST_F(conversion_test, mended_records) {
    std::string long_point = "v 1.000000000000000000000000000000 2.000000000000000000000000000000 "
                             "3.000000000000000000000000000005";
    write("model.obj", long_point + "\n" +
                           "v 1 2 3 0.2 0.4 0.6\n"
                           "v 1]} 5 6\n"
                           "v 0 0 1\n"
                           "vt 0.25 0.5 0\n"
                           "vt 12.5 2.5\n"
                           "vt 1 1\n"
                           "vt 0 1\n"
                           "f 1/1 2/2 3/3 4/4\n"             // quad
                           "f -4/-4 -3/-3 -2/-2 -1/-1 1/1\n" // relative pentagon
    );
    converter_outcome outcome = convert("model.obj", "a\"b\\c\x82.jpg", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty()) << describe(dialogs_of(outcome));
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

TEST_F(conversion_test, index_lowered_out_of_range_is_an_overflow) {
    write("model.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf -2147483652/1 2/1 3/1\n");
    converter_outcome outcome =
        convert("model.obj", "t.jpg", "out.wrl", std::deque<box_answer>(20, box_answer::yes));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(describe(dialogs_of(outcome)), "Unhandled Error #6 at 187; ");
}

TEST_F(conversion_test, keys_typed_during_the_conversion_do_not_end_the_wait) {
    write("model.obj", worked_example_obj);
    converter_run run;
    run.directory = directory;
    run.answers = {"model.obj", "tex.jpg", "model.wrl\rxyz"};
    run.close_at_prompt = true;
    converter_outcome outcome = run_converter(run);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.ended_by_close);
    EXPECT_TRUE(exists("model.wrl"));

    run.answers.back() = "model.wrl";
    run.close_at_prompt = false;
    EXPECT_FALSE(run_converter(run).ended_by_close); // one key press ends it
}

TEST_F(conversion_test, closing_the_window_at_the_second_question) {
    write("model.obj", worked_example_obj);
    converter_run run;
    run.directory = directory;
    run.answers = {"model.obj", "tex.jpg", "model.wrl"};
    run.close_after_answers = 1;
    converter_outcome outcome = run_converter(run);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(files(), (std::vector<std::string>{"model.obj"}));
    EXPECT_EQ(outcome.rows.at(17).substr(0, 3), "?  "); // the second answer never came
}
} // namespace

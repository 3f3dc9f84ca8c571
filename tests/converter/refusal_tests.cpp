// Conversions that meet files they cannot use: names that are not files, an output
// or a work file that cannot be created, a work file that cannot be deleted, a disk
// that fills while the scene is written. Each row runs the whole converter through
// the headless harness, answers every dialog with Yes, checks the exact boxes, and
// checks that the model file comes out unchanged.
#include "runtime/files/host_files_posix.h"
#include "runtime/program/staged_output.h"
#include "tests/converter/harness.h"
#include "tests/converter/run_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const char* const model = "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n"
                          "vt 0 0\r\nvt 1 0\r\nvt 0 1\r\n"
                          "f 1/1 2/2 3/3\r\n";

// One expected dialog: the error number and the source line it names.
struct expected_box {
    int number;
    int line;
};

std::string message_of(int number) {
    static const std::map<int, std::string> messages = {
        {52, "Bad file name or number"}, {53, "File not found"},
        {55, "File already open"},       {61, "Disk full"},
        {62, "Input past end of file"},  {70, "Permission denied"},
        {75, "Path/File access error"},
    };
    auto found = messages.find(number);
    return found == messages.end() ? "?" : found->second;
}

// The boxes as "title / text" lines, so that a difference shows where it is.
std::string describe(const std::vector<shown_box>& boxes) {
    std::string text;
    for (const shown_box& box : boxes) text += box.title + " / " + box.text + "\n";
    return text;
}

std::string describe(const std::vector<expected_box>& boxes) {
    std::string text;
    for (const expected_box& box : boxes)
        text += "Unhandled Error #" + std::to_string(box.number) +
                " / Line:" + std::to_string(box.line) + "\n" + message_of(box.number) +
                "\nContinue?\n";
    return text;
}

// Dialogs of one number at each of `lines`.
std::vector<expected_box> at(int number, const std::vector<int>& lines) {
    std::vector<expected_box> boxes;
    for (int line : lines) boxes.push_back({number, line});
    return boxes;
}

std::vector<expected_box> operator+(std::vector<expected_box> first,
                                    const std::vector<expected_box>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The scene writer's statements that print to channel 12, in order, for the model
// above (three points, three texture points, one face): a point or an index line
// repeats its statement once per record.
std::vector<int> scene_print_lines(int from = 0) {
    std::vector<int> all;
    for (int line = 112; line <= 135; ++line) all.push_back(line);
    for (int line : {147, 147, 147, 150, 151, 152, 153, 154, 155, 169, 169, 169, 173, 174,
                     175, 176, 177, 178, 190, 193, 194, 207, 211, 212, 213, 214, 215})
        all.push_back(line);
    std::vector<int> lines;
    for (int line : all)
        if (line >= from) lines.push_back(line);
    return lines;
}

// The model file could not be opened (line 65): its reads fail with 52, then the
// scene is written from empty work files.
const std::vector<expected_box> model_refused =
    at(70, {65}) + at(52, {77, 106}) + at(62, {143, 167, 183, 200});

// The scene file could not be opened (line 64): every print to it fails with 52,
// one dialog per statement, while the scan and the deletions go on.
const std::vector<expected_box> scene_refused = at(70, {64}) + at(52, scene_print_lines());

// Everything the row expects after a run.
struct refusal_row {
    const char* label;
    const char* obj;
    const char* vrml;
    void (*setup)();
    std::vector<expected_box> boxes;
};

class refusal_test : public run_directory_test {
  protected:
    void SetUp() override {
        run_directory_test::SetUp();
        write("model.obj", model);
    }

    converter_outcome convert(const std::string& obj, const std::string& vrml,
                              void (*setup)() = nullptr) {
        converter_run run;
        run.directory = directory;
        run.answers = {obj, "tex.jpg", vrml};
        run.box_answers = std::deque<box_answer>(500, box_answer::yes);
        run.child_setup = setup;
        return run_converter(run);
    }

    // Runs one row: the boxes it expects, the model unchanged, no work file left.
    void expect_row(const refusal_row& row) {
        SCOPED_TRACE(row.label);
        converter_outcome outcome = convert(row.obj, row.vrml, row.setup);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(describe(outcome.boxes), describe(row.boxes));
        EXPECT_EQ(read("model.obj"), model);
        EXPECT_FALSE(exists("TEMP_V.TMP") || exists("TEMP_VT.TMP") || exists("TEMP_F.TMP"));
    }
};

// The child runs as nobody, whom permissions stop; root passes every permission.
void run_as_nobody() {
    if (geteuid() != 0) return;
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(91);
}

// The disk fills at the VRML file's `full_at`-th write: that write and every later one
// fail with ENOSPC. Set before the run; the child inherits it.
int full_at = 0;
int vrml_handle = -1;
int vrml_writes = 0;

int open_noting_the_vrml_file(const char* name, int flags, mode_t mode) {
    int handle = system_file_calls.open(name, flags, mode);
    std::string text(name);
    if (text.size() > 4 && text.substr(text.size() - 4) == ".wrl") vrml_handle = handle;
    return handle;
}

ssize_t pwrite_onto_a_filling_disk(int handle, const void* bytes, size_t count, off_t offset) {
    if (handle == vrml_handle && ++vrml_writes >= full_at) {
        errno = ENOSPC;
        return -1;
    }
    return system_file_calls.pwrite(handle, bytes, count, offset);
}

// A disk that fills after a few dozen lines has no room to reserve ahead either, so
// every statement's bytes go out as it ends.
int fallocate_onto_a_filling_disk(int handle, int mode, off_t offset, off_t length) {
    if (handle == vrml_handle) {
        errno = ENOSPC;
        return -1;
    }
    return system_file_calls.fallocate(handle, mode, offset, length);
}

void fill_the_disk() {
    host_calls.open = open_noting_the_vrml_file;
    host_calls.pwrite = pwrite_onto_a_filling_disk;
    host_calls.fallocate = fallocate_onto_a_filling_disk;
}

// The scene is the first file opened for writing, whatever its staged name.
int open_noting_the_first_written_file(const char* name, int flags, mode_t mode) {
    int handle = system_file_calls.open(name, flags, mode);
    if (vrml_handle < 0 && (flags & O_ACCMODE) != O_RDONLY) vrml_handle = handle;
    return handle;
}

// A batch run's staging, on a disk that fills while the scene is written.
void stage_onto_a_filling_disk() {
    fill_the_disk();
    host_calls.open = open_noting_the_first_written_file;
    set_output_staging(true);
}

TEST_F(refusal_test, what_is_not_a_file_is_refused_at_once) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path("sock").c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const refusal_row rows[] = {
        {"/dev/zero as the model", "/dev/zero", "out.wrl", nullptr, model_refused},
        {"/dev/null as the model", "/dev/null", "out.wrl", nullptr, model_refused},
        {"a FIFO as the model", "fifo", "out.wrl", nullptr, model_refused},
        {"a socket as the model", "sock", "out.wrl", nullptr, model_refused},
        {"a FIFO as the scene", "model.obj", "fifo", nullptr, scene_refused},
        {"a socket as the scene", "model.obj", "sock", nullptr, scene_refused},
        {"/dev/null as the scene", "model.obj", "/dev/null", nullptr, scene_refused},
    };
    for (const refusal_row& row : rows) {
        expect_row(row);
        std::remove(path("out.wrl").c_str());
    }
    close(listener);
    struct stat info;
    ASSERT_EQ(stat(path("fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(refusal_test, scene_file_cannot_be_created) {
    // A directory that its user may not write to, and a name taken by a directory.
    ASSERT_EQ(mkdir(path("read-only").c_str(), 0555), 0);
    ASSERT_EQ(mkdir(path("taken.wrl").c_str(), 0755), 0);
    ASSERT_EQ(chmod(directory.c_str(), 0777), 0); // the unprivileged child works here too
    const refusal_row rows[] = {
        {"in a read-only directory", "model.obj", "read-only/out.wrl", run_as_nobody,
         scene_refused},
        {"named as a directory", "model.obj", "taken.wrl", nullptr, scene_refused},
    };
    for (const refusal_row& row : rows) {
        expect_row(row);
        EXPECT_FALSE(exists("read-only/out.wrl"));
    }
}

TEST_F(refusal_test, work_file_cannot_be_created) {
    ASSERT_EQ(mkdir(path("TEMP_V.TMP").c_str(), 0755), 0);
    converter_outcome outcome = convert("model.obj", "out.wrl");
    EXPECT_EQ(outcome.status, 0);
    // The three point lines of the scan fail, reading the points back fails, and the
    // deletion finds no file of that name, only the directory.
    EXPECT_EQ(describe(outcome.boxes),
              describe(at(70, {67}) + at(52, {85, 85, 85}) + at(70, {137}) + at(52, {143, 148}) +
                       at(53, {218})));
    EXPECT_EQ(read("model.obj"), model);
    EXPECT_FALSE(exists("TEMP_VT.TMP") || exists("TEMP_F.TMP"));
    struct stat info;
    ASSERT_EQ(stat(path("TEMP_V.TMP").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(refusal_test, work_file_cannot_be_deleted) {
    // In a sticky directory only a file's owner may delete it: this work file
    // belongs to root, and the unprivileged child may write it but not delete it.
    ASSERT_TRUE(convert("model.obj", "whole.wrl").boxes.empty());
    ASSERT_EQ(chmod(directory.c_str(), 01777), 0);
    write("TEMP_VT.TMP", "");
    ASSERT_EQ(chmod(path("TEMP_VT.TMP").c_str(), 0666), 0);
    converter_outcome outcome = convert("model.obj", "out.wrl", run_as_nobody);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(describe(outcome.boxes), describe(at(55, {219})));
    EXPECT_EQ(read("model.obj"), model);
    EXPECT_EQ(read("TEMP_VT.TMP"), "0 0\r\n1 0\r\n0 1\r\n"); // as the scan wrote it
    EXPECT_FALSE(exists("TEMP_V.TMP") || exists("TEMP_F.TMP"));
    EXPECT_EQ(read("out.wrl"), read("whole.wrl"));
}

// A staged scene whose writes failed, every box answered Yes as --keep-going does:
// the run goes on to its end, but the earlier scene stays, byte for byte.
TEST_F(refusal_test, a_staged_scene_that_lost_writes_keeps_the_earlier_one) {
    write("scene.wrl", "the earlier scene");
    full_at = 40;
    converter_outcome outcome = convert("model.obj", "scene.wrl", stage_onto_a_filling_disk);
    EXPECT_EQ(outcome.status, 0);
    ASSERT_FALSE(outcome.boxes.empty());
    EXPECT_NE(outcome.boxes[0].text.find("Disk full"), std::string::npos) << outcome.boxes[0].text;
    EXPECT_EQ(read("scene.wrl"), "the earlier scene");
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + directory + "' | grep '^\\.')\"").c_str()), 0)
        << "a stage or a staged file was left";
}

TEST_F(refusal_test, disk_fills_while_the_scene_is_written) {
    converter_outcome whole = convert("model.obj", "whole.wrl");
    ASSERT_TRUE(whole.boxes.empty());
    std::string complete = read("whole.wrl");
    full_at = 40;
    converter_outcome outcome = convert("model.obj", "full.wrl", fill_the_disk);
    EXPECT_EQ(outcome.status, 0);
    // From the statement whose write met the full disk on, every print to the scene
    // fails, one dialog each; where that is depends on how much the channel gathers
    // before it writes, so the first dialog tells.
    ASSERT_FALSE(outcome.boxes.empty());
    int first = std::atoi(outcome.boxes[0].text.c_str() + 5); // after "Line:"
    EXPECT_GT(first, 112);
    EXPECT_EQ(describe(outcome.boxes), describe(at(61, scene_print_lines(first))));
    EXPECT_EQ(read("model.obj"), model);
    // What went in before the disk was full stays: the start of the whole scene.
    std::string kept = read("full.wrl");
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), complete.size());
    EXPECT_EQ(kept, complete.substr(0, kept.size()));
    EXPECT_FALSE(exists("TEMP_V.TMP") || exists("TEMP_VT.TMP") || exists("TEMP_F.TMP"));
}

// The same in a scene of the model's own form: every dialog names a statement that
// prints to the scene, with the full disk's error, and what went in before stays.
// A list ends at its first failed statement rather than fail once for each line.
TEST_F(refusal_test, disk_fills_while_a_scene_of_the_models_own_form_is_written) {
    std::string obj = "mtllib own.mtl\n";
    for (int i = 0; i < 3000; ++i)
        obj += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0 0.5 0.25 1\n";
    obj += "vn 0 0 1\n";
    for (int i = 1; i + 2 <= 3000; ++i)
        obj += std::string(i % 2 ? "usemtl a\n" : "usemtl b\n") + "f " + std::to_string(i) +
               "//1 " + std::to_string(i + 1) + "//1 " + std::to_string(i + 2) + "//1\n";
    write("own.mtl", "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 1 0\n");
    write("own.obj", obj);
    converter_outcome whole = convert("own.obj", "whole.wrl");
    ASSERT_TRUE(whole.boxes.empty());
    std::string complete = read("whole.wrl");
    for (int at : {3, 40}) {
        SCOPED_TRACE(at);
        full_at = at;
        converter_outcome outcome = convert("own.obj", "full.wrl", fill_the_disk);
        EXPECT_EQ(outcome.status, 0);
        ASSERT_FALSE(outcome.boxes.empty());
        const std::vector<int> prints = {112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 125, 130,
                                         131, 132, 133, 134, 135, 147, 151, 152, 176, 177, 178, 190,
                                         193, 212, 213, 214, 215, 233, 244, 246, 247, 248, 249, 250,
                                         251, 253, 254, 255, 257, 258, 259, 261, 266, 268};
        // Two Shapes, each with four lists, and fewer than 40 statements of single lines.
        EXPECT_LT(outcome.boxes.size(), 2u * (4 + 40));
        for (const shown_box& box : outcome.boxes) {
            int line = std::atoi(box.text.c_str() + 5);
            EXPECT_NE(std::find(prints.begin(), prints.end(), line), prints.end()) << box.text;
            EXPECT_NE(box.text.find(message_of(61)), std::string::npos) << box.text;
        }
        std::string kept = read("full.wrl");
        EXPECT_LT(kept.size(), complete.size());
        EXPECT_EQ(kept, complete.substr(0, kept.size()));
        EXPECT_FALSE(exists("TEMP_V.TMP") || exists("TEMP_VT.TMP") || exists("TEMP_F.TMP"));
    }
}
} // namespace

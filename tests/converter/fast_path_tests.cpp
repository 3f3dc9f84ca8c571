// The converter's fast ways, held against the ways they stand in for: each model is
// converted with a fast way and again with it turned off through its seam, with and
// without faults planted in the system calls of its files, and the two runs must show
// the same dialogs (with their lines), the same screen, the same exit status and write
// the same scene. The faults follow bytes, as real ones do: a byte of a file that
// cannot be read, a disk that is full from a byte on, a short write.
#include "converter/face_buckets.h"
#include "converter/index_lists_ahead.h"
#include "converter/own_scene_writer.h"
#include "converter/point_buckets.h"
#include "converter/polygon_triangles.h"
#include "converter/vrml_writer.h"
#include "runtime/files/host_files_posix.h"
#include "tests/converter/harness.h"
#include "tests/converter/run_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace {
// A scratch file's reads fail from the `at`-th read of any scratch file on
// (scratch_reads_fail): a disk that goes bad while the scene is written, after the
// sorts before the first Shape read cleanly.
enum class fault_kind {
    none,
    bad_read,
    disk_full,
    short_write,
    bad_scratch_read,
    scratch_full,
    scratch_reads_fail
};
struct planted_fault {
    const char* file = ""; // the file's name in the run's directory
    long at = 0;           // the byte where the fault begins (a count of reads, above)
    fault_kind kind = fault_kind::none;
};
long scratch_reads = 0;   // in the child: the scratch files' reads so far
planted_fault fault;      // set before the fork, read in the child
bool fast = true;         // the fast ways on, in the child
int64_t group_bytes = 0;  // the bytes of a group of sorted points in the child; 0: as built
uint64_t least_runs = 64; // the runs a Shape has on average, or the child sorts no faces
bool lists_ahead = false; // the fast ways render the template's index lists ahead too
std::string copy_mark;    // made by the child when the system copies into the scene

// A file without a name (a scratch file) reads as "#NUMBER (deleted)" there.
bool is_scratch(int handle) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    return std::strstr(target, " (deleted)") != nullptr;
}

bool names(int handle, const char* file) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    const char* base = std::strrchr(target, '/');
    return base && std::strcmp(base + 1, file) == 0;
}

ssize_t planted_pread(int handle, void* buffer, size_t count, off_t offset) {
    if (fault.kind == fault_kind::bad_read && offset + static_cast<off_t>(count) > fault.at &&
        names(handle, fault.file)) {
        errno = EIO;
        return -1;
    }
    if (fault.kind == fault_kind::bad_scratch_read &&
        offset + static_cast<off_t>(count) > fault.at && is_scratch(handle)) {
        errno = EIO;
        return -1;
    }
    if (fault.kind == fault_kind::scratch_reads_fail && is_scratch(handle) &&
        scratch_reads++ >= fault.at) {
        errno = EIO;
        return -1;
    }
    return system_file_calls.pread(handle, buffer, count, offset);
}

ssize_t planted_pwrite(int handle, const void* bytes, size_t count, off_t offset) {
    if (fault.kind == fault_kind::scratch_full && offset + static_cast<off_t>(count) > fault.at &&
        is_scratch(handle)) {
        errno = ENOSPC;
        return -1;
    }
    bool fills = fault.kind == fault_kind::disk_full || fault.kind == fault_kind::short_write;
    if (!fills || offset + static_cast<off_t>(count) <= fault.at || !names(handle, fault.file))
        return system_file_calls.pwrite(handle, bytes, count, offset);
    off_t room = fault.at - offset;
    if (room > 0) return system_file_calls.pwrite(handle, bytes, static_cast<size_t>(room), offset);
    if (fault.kind == fault_kind::short_write) return 0;
    errno = ENOSPC;
    return -1;
}

// The system's copy between files meets the same faults as the reads and writes it
// stands for: a scratch file read from a byte or from a read on, a disk full from a
// byte on, a short write.
ssize_t planted_copy_range(int from, off_t* from_offset, int to, off_t* to_offset, size_t count,
                           unsigned int flags) {
    bool scratch_read_fails =
        (fault.kind == fault_kind::bad_scratch_read &&
         *from_offset + static_cast<off_t>(count) > fault.at && is_scratch(from)) ||
        (fault.kind == fault_kind::scratch_reads_fail && is_scratch(from) &&
         scratch_reads++ >= fault.at);
    if (scratch_read_fails) {
        errno = EIO;
        return -1;
    }
    if (!copy_mark.empty() && names(to, "model.wrl"))
        close(open(copy_mark.c_str(), O_WRONLY | O_CREAT, 0600));
    bool fills = fault.kind == fault_kind::disk_full || fault.kind == fault_kind::short_write;
    if (!fills || *to_offset + static_cast<off_t>(count) <= fault.at || !names(to, fault.file))
        return system_file_calls.copy_range(from, from_offset, to, to_offset, count, flags);
    off_t room = fault.at - *to_offset;
    if (room > 0)
        return system_file_calls.copy_range(from, from_offset, to, to_offset,
                                            static_cast<size_t>(room), flags);
    if (fault.kind == fault_kind::short_write) return 0;
    errno = ENOSPC;
    return -1;
}

int planted_fallocate(int handle, int mode, off_t offset, off_t length) {
    bool fills = fault.kind == fault_kind::disk_full || fault.kind == fault_kind::short_write;
    if (fills && offset + length > fault.at && names(handle, fault.file)) {
        errno = ENOSPC;
        return -1;
    }
    return system_file_calls.fallocate(handle, mode, offset, length);
}

void child_setup() {
    host_calls.pread = planted_pread;
    host_calls.pwrite = planted_pwrite;
    host_calls.fallocate = planted_fallocate;
    host_calls.copy_range = planted_copy_range;
    index_lists_ahead_use = fast && lists_ahead ? lists_ahead_use::always : lists_ahead_use::never;
    face_sorting = fast;
    face_sorting_least_runs = least_runs;
    point_sorting = fast;
    if (group_bytes > 0) point_group_bytes = group_bytes;
    kept_texture_indices_used = fast;
    own_kept_texture_indices_used = fast;
    convex_shortcut_on = fast;
}

// What a run shows anyone: its boxes (title and text, with "Line:"), its screen, its
// exit status and its scene.
struct seen {
    std::string boxes, screen, scene;
    int status;
};

class fast_paths : public run_directory_test {
  protected:
    // A test that changed how the child sorts or writes leaves it as built for the next.
    void TearDown() override {
        group_bytes = 0;
        least_runs = 64;
        lists_ahead = false;
        copy_mark.clear();
        run_directory_test::TearDown();
    }

    seen convert(const std::string& obj, bool fast_ways, bool batch = false) {
        fast = fast_ways;
        converter_run run;
        run.batch = batch;
        run.directory = directory;
        run.answers = {obj, "typed.jpg", "model.wrl"};
        run.box_answers = {box_answer::yes, box_answer::yes, box_answer::yes, box_answer::yes,
                           box_answer::no};
        run.child_setup = child_setup;
        converter_outcome outcome = run_converter(run);
        seen s{"", "", exists("model.wrl") ? read("model.wrl") : "(none)", outcome.status};
        for (const shown_box& box : outcome.boxes) s.boxes += box.title + ": " + box.text + "\n";
        for (const std::string& row : outcome.rows) s.screen += row + "\n";
        if (exists("model.wrl")) unlink(path("model.wrl").c_str());
        return s;
    }

    // Each fault, with the fast ways and without: the same runs. Returns how many of
    // the faults showed a dialog, so that a caller knows its faults were met.
    int hold_against_each_other(const std::string& obj, const std::vector<planted_fault>& faults) {
        int with_dialogs = 0;
        for (const planted_fault& planted : faults) {
            fault = planted;
            std::string label = std::string(planted.file) + " at " + std::to_string(planted.at) +
                                " kind " + std::to_string(static_cast<int>(planted.kind));
            seen slow = convert(obj, false), quick = convert(obj, true);
            EXPECT_EQ(quick.boxes, slow.boxes) << label;
            EXPECT_EQ(quick.screen, slow.screen) << label;
            EXPECT_EQ(quick.status, slow.status) << label;
            EXPECT_TRUE(quick.scene == slow.scene) << label << ": scenes of " << quick.scene.size()
                                                   << " and " << slow.scene.size() << " bytes";
            with_dialogs += !slow.boxes.empty();
        }
        fault = {};
        return with_dialogs;
    }
};

// A grid of `cells` x `cells` textured squares, two triangles each, whose material
// changes as `material_of(face)` says, from a library of `materials` colours.
std::string grid_with_materials(int cells, int materials, int (*material_of)(int face)) {
    std::ostringstream obj;
    obj << "mtllib lib.mtl\r\n";
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x) obj << "v " << x << ' ' << y << " 0\r\n";
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            obj << "vt " << double(x) / cells << ' ' << double(y) / cells << "\r\n";
    int face = 0, current = -1;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            int a = y * (cells + 1) + x + 1, b = a + 1, c = a + cells + 1, d = c + 1;
            const int triangles[2][3] = {{a, b, d}, {a, d, c}};
            for (const int* t : triangles) {
                int material = material_of(face++) % materials;
                if (material != current) obj << "usemtl m" << (current = material) << "\r\n";
                obj << "f " << t[0] << '/' << t[0] << ' ' << t[1] << '/' << t[1] << ' ' << t[2]
                    << '/' << t[2] << "\r\n";
            }
        }
    return obj.str();
}

std::string library(int materials) {
    std::string mtl;
    for (int i = 0; i < materials; ++i)
        mtl += "newmtl m" + std::to_string(i) + "\nKd 0." + std::to_string(i % 10) + " 0.5 0.5\n";
    return mtl;
}

// Faults at bytes of a file in steps, from its first byte to past its end: each kind
// at each (a file the program only writes cannot meet a bad read).
std::vector<planted_fault> faults_along(const char* file, long size, long step,
                                        bool read_back = true) {
    std::vector<planted_fault> faults = {{}};
    for (long at = 0; at < size + step; at += step) {
        if (read_back) faults.push_back({file, at, fault_kind::bad_read});
        faults.push_back({file, at, fault_kind::disk_full});
        faults.push_back({file, at, fault_kind::short_write});
    }
    return faults;
}

// Four materials taking turns at every face: a run of one triangle for every face, and
// every Shape's runs apart from each other, which the writer takes from buckets.
TEST_F(fast_paths, faces_sorted_into_buckets_read_as_the_faces_file_does) {
    write("lib.mtl", library(4));
    write("model.obj", grid_with_materials(6, 4, [](int face) { return face; }));
    least_runs = 0; // 18 runs a Shape
    seen fine = convert("model.obj", true);
    ASSERT_EQ(fine.boxes, "");
    ASSERT_NE(fine.scene.find("diffuseColor 0.3 0.5 0.5"), std::string::npos); // own form
    // The faces file of 72 triangles is about 1,200 bytes, the scene about 9,000.
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("TEMP_F.TMP", 1200, 211)), 15);
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("model.wrl", 9000, 1777, false)),
              8);
}

// A run longer than a bucket's reader holds is read from the faces file, the others
// from their buckets.
TEST_F(fast_paths, a_long_run_among_short_ones) {
    write("lib.mtl", library(3));
    write("model.obj",
          grid_with_materials(40, 3, [](int face) { return face < 3000 ? 0 : 1 + face / 7; }));
    least_runs = 0; // about 10 runs a Shape
    seen fine = convert("model.obj", true);
    ASSERT_EQ(fine.boxes, "");
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("TEMP_F.TMP", 62000, 14001)), 10);
}
// A model of triangles and one texture, alone in its folder: the template's form,
// whose texture index list takes the indices the vertex list kept. 12,800 triangles
// keep 154 KB of indices, more than two blocks, so the first two go to a scratch file:
// faults in the faces file, in the scene and in that scratch file (whose reads and
// writes the slow way never makes) give the same runs.
TEST_F(fast_paths, texture_indices_kept_read_as_the_faces_file_does) {
    std::string obj = grid_with_materials(80, 1, [](int) { return 0; });
    write("model.obj", obj.substr(obj.find("\r\n") + 2)); // no library: the one-texture scene
    seen fine = convert("model.obj", true);
    ASSERT_EQ(fine.boxes, "");
    ASSERT_NE(fine.scene.find("texCoordIndex"), std::string::npos);
    ASSERT_EQ(fine.scene.find("diffuseColor 0.3"), std::string::npos); // the template's form
    // The faces file is about 350,000 bytes, the scene about 750,000.
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("TEMP_F.TMP", 350000, 50111)), 12);
    EXPECT_GE(
        hold_against_each_other("model.obj", faults_along("model.wrl", 750000, 107331, false)), 6);
    std::vector<planted_fault> scratch_faults;
    for (long at : {0L, 1000L, 70000L, 140000L}) {
        scratch_faults.push_back({"", at, fault_kind::bad_scratch_read});
        scratch_faults.push_back({"", at, fault_kind::scratch_full});
    }
    EXPECT_EQ(hold_against_each_other("model.obj", scratch_faults), 0); // each way says nothing
}

// In the child: the texture points file's close makes `points_done_mark`; with
// `faces_reads_hang`, once the scene is begun, a read of the faces file larger than a
// channel's block of 64 KiB (the rendering thread's, which reads 1 MiB at a time, or
// the whole file where it is smaller) never returns.
std::string points_done_mark;
bool faces_reads_hang = false;

ssize_t pread_that_hangs(int handle, void* buffer, size_t count, off_t offset) {
    while (faces_reads_hang && count > 64 * 1024 && names(handle, "TEMP_F.TMP") &&
           access("model.wrl", F_OK) == 0)
        usleep(100000);
    return system_file_calls.pread(handle, buffer, count, offset);
}

int close_that_marks(int handle) {
    if (names(handle, "TEMP_VT.TMP") && access("model.wrl", F_OK) == 0)
        close(open(points_done_mark.c_str(), O_WRONLY | O_CREAT, 0600));
    return system_file_calls.close(handle);
}

void hanging_child_setup() {
    host_calls.pread = pread_that_hangs;
    host_calls.close = close_that_marks;
    index_lists_ahead_use = faces_reads_hang ? lists_ahead_use::always : lists_ahead_use::never;
}

// The close box while the writer waits for lists that are still being rendered ends
// the run as it does while the lists are written line by line: here the rendering
// thread never gets its first bytes of the faces file, so only the checks made while
// waiting can meet the close (a run that missed it would never end).
TEST_F(fast_paths, the_close_box_ends_a_run_waiting_for_its_rendered_lists) {
    std::string obj = grid_with_materials(80, 1, [](int) { return 0; });
    write("model.obj", obj.substr(obj.find("\r\n") + 2));
    points_done_mark = path("points done");
    std::vector<converter_outcome> outcomes;
    for (bool hang : {false, true}) {
        faces_reads_hang = hang;
        unlink(points_done_mark.c_str());
        converter_run run;
        run.directory = directory;
        run.answers = {"model.obj", "typed.jpg", "model.wrl"};
        run.close_when_made = points_done_mark;
        run.child_setup = hanging_child_setup;
        outcomes.push_back(run_converter(run));
        unlink(path("model.wrl").c_str());
    }
    faces_reads_hang = false;
    EXPECT_TRUE(outcomes[0].ended_by_close);
    EXPECT_TRUE(outcomes[1].ended_by_close);
    EXPECT_EQ(outcomes[1].status, outcomes[0].status);
    EXPECT_EQ(outcomes[1].boxes.size(), outcomes[0].boxes.size());
}

// Faults in scratch files, for a model that uses them: at bytes of them (reads and
// writes), and from a read of them on.
std::vector<planted_fault> scratch_faults(std::initializer_list<long> bytes, long reads,
                                          long step) {
    std::vector<planted_fault> faults;
    for (long at : bytes) {
        faults.push_back({"", at, fault_kind::bad_scratch_read});
        faults.push_back({"", at, fault_kind::scratch_full});
    }
    for (long at = 0; at < reads; at += step)
        faults.push_back({"", at, fault_kind::scratch_reads_fail});
    return faults;
}

// The template's two index lists rendered ahead on another thread and appended to the
// scene, held against the lists written line by line: models of each kind of the
// template's scene, each shown to take the new way (its bytes copied into the scene),
// then 12,800 triangles with faults in the faces file (which the thread reads too), in
// the scene (which the copy meets from its byte on: the scene is cut back and the list
// written again line by line) and in the scratch files of the rendered lists (which
// the slow way never has).
TEST_F(fast_paths, index_lists_rendered_ahead_give_the_runs_of_the_lists_written_line_by_line) {
    lists_ahead = true;
    copy_mark = path("copied");
    std::string grid = grid_with_materials(80, 1, [](int) { return 0; });
    grid = grid.substr(grid.find("\r\n") + 2); // no library: the one-texture scene
    struct row {
        const char* label;
        std::string obj;
        bool texture_list;
    };
    const row rows[] = {
        {"one triangle",
         "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0 0\r\nvt 1 0\r\nvt 0 1\r\n"
         "f 1/1 2/2 3/3\r\n",
         true},
        {"a quad and a concave hexagon, cut into triangles",
         "v 0 0 0\r\nv 2 0 0\r\nv 2 2 0\r\nv 1 1 0\r\nv 0 2 0\r\nv -1 1 0\r\n"
         "vt 0 0\r\nvt 1 0\r\nvt 1 1\r\nvt 0.5 0.5\r\nvt 0 1\r\nvt 0 0.5\r\n"
         "f 1/1 2/2 3/3 5/5\r\nf 1/1 2/2 3/3 4/4 5/5 6/6\r\n",
         true},
        // A batch run leaves out the texture lists of a model without texture points.
        {"no texture points, in a batch run",
         "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 1 1 0\r\nf 1 2 3\r\nf 2 4 3\r\n", false},
        {"12,800 triangles", grid, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        write("model.obj", r.obj);
        unlink(copy_mark.c_str());
        bool batch = !r.texture_list;
        seen slow = convert("model.obj", false, batch);
        EXPECT_FALSE(exists("copied"));
        seen quick = convert("model.obj", true, batch);
        EXPECT_TRUE(exists("copied")); // the lists went the new way
        ASSERT_EQ(quick.boxes, "");
        EXPECT_EQ(quick.boxes, slow.boxes);
        EXPECT_EQ(quick.screen, slow.screen);
        EXPECT_EQ(quick.status, slow.status);
        EXPECT_TRUE(quick.scene == slow.scene);
        EXPECT_NE(quick.scene.find("coordIndex [\r\n"), std::string::npos);
        EXPECT_EQ(quick.scene.find("texCoordIndex [") != std::string::npos, r.texture_list);
    }
    // The faces file is about 350,000 bytes, the scene about 900,000: its vertex index
    // list from byte 169,400 on, its texture index list from 534,560 on.
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("TEMP_F.TMP", 350000, 50111)), 12);
    EXPECT_GE(
        hold_against_each_other("model.obj", faults_along("model.wrl", 900000, 107331, false)), 7);
    // A full disk or a short write from a byte of either list on: the copy meets it.
    for (long at : {169410L, 169500L, 300001L, 534600L, 700000L, 899000L})
        for (fault_kind kind : {fault_kind::disk_full, fault_kind::short_write}) {
            unlink(copy_mark.c_str());
            EXPECT_EQ(hold_against_each_other("model.obj", {{"model.wrl", at, kind}}), 1) << at;
            EXPECT_TRUE(exists("copied")) << at;
        }
    EXPECT_EQ(hold_against_each_other("model.obj", scratch_faults({0, 1000, 70000, 280000}, 4, 1)),
              0); // each way says nothing
}

// The same model beside a library of one material: the model's own form in one Shape,
// whose texture index list takes the indices its vertex list kept, with the same
// faults in the faces file, the scene and the scratch file.
TEST_F(fast_paths, one_shape_texture_indices_kept_read_as_the_faces_file_does) {
    write("lib.mtl", library(4));
    write("model.obj", grid_with_materials(80, 4, [](int) { return 3; }));
    seen fine = convert("model.obj", true);
    ASSERT_EQ(fine.boxes, "");
    ASSERT_NE(fine.scene.find("texCoordIndex"), std::string::npos);
    ASSERT_NE(fine.scene.find("diffuseColor 0.3 0.5 0.5"), std::string::npos); // own form
    ASSERT_EQ(fine.scene.find("Shape {", fine.scene.find("Shape {") + 1), std::string::npos);
    // The faces file is about 350,000 bytes, the scene about 750,000.
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("TEMP_F.TMP", 350000, 50111)), 12);
    EXPECT_GE(
        hold_against_each_other("model.obj", faults_along("model.wrl", 750000, 107331, false)), 6);
    EXPECT_EQ(hold_against_each_other("model.obj", scratch_faults({0, 1000, 70000, 140000}, 0, 1)),
              0); // each way says nothing
}

// Each Shape's points and texture points come from its sorted lines: four materials
// taking turns at every face, so that each Shape's points lie all over the points
// files. Faults in the points files (which the sort reads, and then gives up), in the
// scene, and in the scratch files (whose reads the slow way never makes), each from
// where it strikes, give the same runs.
TEST_F(fast_paths, points_sorted_by_shape_read_as_the_points_file_does) {
    write("lib.mtl", library(4));
    write("model.obj", grid_with_materials(12, 4, [](int face) { return face; }));
    seen fine = convert("model.obj", true);
    ASSERT_EQ(fine.boxes, "");
    ASSERT_NE(fine.scene.find("diffuseColor 0.3 0.5 0.5"), std::string::npos); // own form
    // The points file of 169 points is about 1,300 bytes, the texture points' about
    // 2,600, the scene about 36,000.
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("TEMP_V.TMP", 1300, 137)), 10);
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("TEMP_VT.TMP", 2600, 283)), 10);
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("model.wrl", 36000, 5333, false)),
              6);
    EXPECT_EQ(hold_against_each_other("model.obj", scratch_faults({0, 500, 2000, 8000}, 40, 1)), 0);
}

// Shapes whose sorted points fill several chunks each (three materials taking turns,
// 1,067 triangles a Shape), and a scene of more Shapes than a group of the sort holds
// (260 materials on 20,000 triangles), read as the points files do.
TEST_F(fast_paths, points_of_many_chunks_and_groups_read_as_the_points_file_does) {
    struct row {
        const char* label;
        int cells, materials;
        long points_bytes, step, reads, read_step;
    };
    for (const row& r : {row{"chunks", 40, 3, 14000, 4001, 60, 3},
                         row{"groups", 100, 260, 90000, 45007, 1200, 397}}) {
        SCOPED_TRACE(r.label);
        write("lib.mtl", library(r.materials));
        write("model.obj",
              grid_with_materials(r.cells, r.materials, [](int face) { return face; }));
        seen fine = convert("model.obj", true);
        ASSERT_EQ(fine.boxes, "");
        EXPECT_GE(hold_against_each_other("model.obj",
                                          faults_along("TEMP_V.TMP", r.points_bytes, r.step)),
                  5);
        EXPECT_GE(hold_against_each_other(
                      "model.obj", faults_along("TEMP_VT.TMP", 2 * r.points_bytes, 2 * r.step)),
                  5);
        EXPECT_EQ(hold_against_each_other("model.obj",
                                          scratch_faults({0, 30000, 90000}, r.reads, r.read_step)),
                  0);
    }
}
// Groups of a few Shapes each (260 materials on 20,000 triangles, the points of a
// group held in 8,000 bytes: about three Shapes a group), each sorted as the Shapes
// reach it. Faults in the points files, and in the scratch files from a read on, so
// that a group's sort fails after earlier groups were written from their sorted
// lines, give the same runs as the points files read whole.
TEST_F(fast_paths, points_sorted_a_small_group_at_a_time_read_as_the_points_file_does) {
    write("lib.mtl", library(260));
    write("model.obj", grid_with_materials(100, 260, [](int face) { return face; }));
    group_bytes = 8000;
    seen fine = convert("model.obj", true);
    EXPECT_EQ(fine.boxes, "");
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("TEMP_V.TMP", 90000, 45007)), 5);
    std::vector<planted_fault> faults;
    for (long at : {0L, 2L, 5L, 9L, 14L, 20L, 40L, 80L})
        faults.push_back({"", at, fault_kind::scratch_reads_fail});
    EXPECT_EQ(hold_against_each_other("model.obj", faults), 0);
}

// A grid of quads, convex beyond doubt, with L-shaped hexagons of their own points
// among them, notched: the quads take the fan without being laid into their plane,
// the hexagons are cut in it. Faults in the faces file and in the scene give the same
// runs with the shortcut and without.
TEST_F(fast_paths, convex_polygons_cut_as_the_plane_cuts_them) {
    const int cells = 40;
    std::ostringstream obj;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            obj << "v " << x << ' ' << y << " 0." << (x * y) % 7 << "\r\n";
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            obj << "vt " << double(x) / cells << ' ' << double(y) / cells << "\r\n";
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            int a = y * (cells + 1) + x + 1, b = a + 1, c = a + cells + 1, d = c + 1;
            obj << "f " << a << '/' << a << ' ' << b << '/' << b << ' ' << d << '/' << d << ' ' << c
                << '/' << c << "\r\n";
            if ((x + y) % 23 == 0) {
                // An L of six corners beside the grid: its own points, after the grid's.
                obj << "v 0 0 5\r\nv 2 0 5\r\nv 2 1 5\r\nv 1 1 5\r\nv 1 2 5\r\nv 0 2 5\r\n";
                obj << "f -6/1 -5/2 -4/3 -3/4 -2/5 -1/6\r\n";
            }
        }
    write("model.obj", obj.str());
    seen fine = convert("model.obj", true);
    ASSERT_EQ(fine.boxes, "");
    ASSERT_NE(fine.scene.find("texCoordIndex"), std::string::npos);
    // The faces file is about 100,000 bytes, the scene about 200,000.
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("TEMP_F.TMP", 100000, 14011)), 8);
    EXPECT_GE(hold_against_each_other("model.obj", faults_along("model.wrl", 200000, 37717, false)),
              4);
}
} // namespace

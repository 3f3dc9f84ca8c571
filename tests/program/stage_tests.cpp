// The run's stage, as rows: where an output really goes through its links, the stage
// made beside it, files made in it, the state of a name in a folder beside the output,
// and the putting in place that never replaces what is not the run's own; each with
// the system calls of the file services made to fail (through host_calls), and the
// host code that then reaches staged_output.cpp's one table.
#include "runtime/program/stage.h"

#include "runtime/files/host_files_posix.h"
#include "runtime/files/open_files.h"
#include "tests/files/planned_calls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Each test works in a folder of its own under /tmp. TearDown closes the handle that stage holds,
// so a test that closes it itself has to reset stage to {}, or it would be closed twice.
class stage_test : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillform_stage_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        // /tmp may itself be a link, so the resolved path can differ from directory. realpath
        // allocates the text, which is copied before it is freed.
        char* real = realpath(pattern, nullptr);
        real_directory = real;
        std::free(real);
        plan_calls();
    }
    void TearDown() override {
        // host_calls is shared by the whole program, so the system's own calls go back first:
        // closing and clearing up then meet no planned failure, and neither does the next test.
        host_calls = system_file_calls;
        if (stage.handle != no_os_handle) os_close(stage.handle);
        fs::remove_all(directory);
    }

    std::string path(const std::string& name) const { return directory + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const {
        return fs::exists(fs::symlink_status(path(name)));
    }

    // The stage beside the output "scene.wrl", with a staged file "1.part" holding `bytes`.
    void staged(const std::string& bytes) {
        ASSERT_TRUE(make_stage(output_place_of(path("scene.wrl")), stage));
        os_handle file = create_staged(stage, "1.part", nullptr);
        ASSERT_NE(file, no_os_handle);
        int64_t moved = 0;
        ASSERT_EQ(os_write(file, 0, bytes.data(), static_cast<int64_t>(bytes.size()), &moved),
                  host_ok);
        os_close(file);
    }

    std::string directory, real_directory;
    run_stage stage;
};

TEST_F(stage_test, where_an_output_goes) {
    fs::create_directory(path("sub"));
    write("sub/old.wrl", "old");
    fs::create_symlink("sub/old.wrl", path("link.wrl"));
    fs::create_symlink("old.wrl", path("sub/relative.wrl"));
    fs::create_symlink("link.wrl", path("chain.wrl"));
    fs::create_symlink("sub/new.wrl", path("dangling.wrl"));
    fs::create_symlink("loop2.wrl", path("loop1.wrl"));
    fs::create_symlink("loop1.wrl", path("loop2.wrl"));
    fs::create_directory_symlink("sub", path("via"));
    struct row {
        const char* label;
        std::string name;
        // A planned_call names a call, says how many of that kind pass before it fails, and gives
        // the error; {} plans no failure.
        planned_call failure;
        std::string directory, file, real_directory;
        bool exists, regular;
    } rows[] = {
        {"a new file", "new.wrl", {}, directory, "new.wrl", real_directory, false, false},
        {"an existing file",
         "sub/old.wrl",
         {},
         path("sub"),
         "old.wrl",
         real_directory + "/sub",
         true,
         true},
        {"a link",
         "link.wrl",
         {},
         directory + "/sub",
         "old.wrl",
         real_directory + "/sub",
         true,
         true},
        {"a link read against its own directory",
         "sub/relative.wrl",
         {},
         path("sub"),
         "old.wrl",
         real_directory + "/sub",
         true,
         true},
        {"a chain of links",
         "chain.wrl",
         {},
         directory + "/sub",
         "old.wrl",
         real_directory + "/sub",
         true,
         true},
        {"a link that leads nowhere yet",
         "dangling.wrl",
         {},
         directory + "/sub",
         "new.wrl",
         real_directory + "/sub",
         false,
         false},
        {"through a linked directory",
         "via/old.wrl",
         {},
         path("via"),
         "old.wrl",
         real_directory + "/sub",
         true,
         true},
        {"a directory", "sub", {}, directory, "sub", real_directory, true, false},
        {"a link whose text cannot be read",
         "link.wrl",
         {"read_link", 0, EACCES},
         directory,
         "link.wrl",
         real_directory,
         true,
         true},
    };
    for (const row& r : rows) {
        plan_failure(r.failure);
        output_place place = output_place_of(path(r.name));
        EXPECT_EQ(place.directory, r.directory) << r.label;
        EXPECT_EQ(place.name, r.file) << r.label;
        EXPECT_EQ(place.real_directory, r.real_directory) << r.label;
        EXPECT_EQ(place.exists, r.exists) << r.label;
        EXPECT_EQ(place.regular, r.regular) << r.label;
    }
    // A loop of links is given up after as many steps as the system takes.
    plan_calls();
    output_place loop = output_place_of(path("loop1.wrl"));
    EXPECT_FALSE(loop.exists);
    // Each step reads one link, so 40 reads are 20 rounds between loop1.wrl and loop2.wrl.
    EXPECT_EQ(planned_call_count("read_link"), 40);
}

TEST_F(stage_test, the_stage_beside_the_output) {
    ASSERT_TRUE(make_stage(output_place_of(path("scene.wrl")), stage));
    // The name carries the process number and six characters filled in when the folder is made.
    // directory goes into the expression as it is, which works because it holds no character with
    // a meaning there.
    std::regex form(directory + "/\\.quillform\\." + std::to_string(getpid()) +
                    "\\.[A-Za-z0-9]{6}");
    EXPECT_TRUE(std::regex_match(stage.path, form)) << stage.path;
    EXPECT_EQ(stage.directory, directory);
    os_entry entry;
    EXPECT_EQ(os_look(stage.handle, ".", false, &entry), host_ok);
    EXPECT_EQ(entry.kind, os_kind::directory);
    // Locked for the life of the process.
    os_handle other = no_os_handle;
    // A second handle on the same folder stands for another run: its try at the lock has to fail
    // while the stage holds its own.
    ASSERT_EQ(os_open_directory(os_current_directory, stage.path, true, &other), host_ok);
    EXPECT_FALSE(os_try_lock(other));
    os_close(other);
}

// The count 2 lets two opens pass and fails the third. By then the stage's folder exists, so that
// row also shows that it is removed again when it cannot be held open.
TEST_F(stage_test, a_stage_that_cannot_be_made) {
    struct row {
        const char* label;
        planned_call failure;
    } rows[] = {
        {"the directory refuses it", {"make_temporary_directory", 0, EACCES}},
        {"no room", {"make_temporary_directory", 0, ENOSPC}},
        // Opens: the folder for the dead stages, the stage for its lock, the stage.
        {"the stage cannot be held open", {"open_at", 2, EMFILE}},
    };
    for (const row& r : rows) {
        plan_failure(r.failure);
        run_stage refused;
        EXPECT_FALSE(make_stage(output_place_of(path("scene.wrl")), refused)) << r.label;
        EXPECT_EQ(refused.handle, no_os_handle) << r.label;
        // Nothing is left beside the output.
        EXPECT_TRUE(fs::is_empty(directory)) << r.label;
    }
}

TEST_F(stage_test, files_made_in_the_stage) {
    write("scene.wrl", "old");
    // An unusual mode, apart from the 0644 a new file gets, so that one carried over can be told
    // from a default.
    chmod(path("scene.wrl").c_str(), 0604);
    output_place place = output_place_of(path("scene.wrl"));
    ASSERT_TRUE(make_stage(place, stage));
    // The mask belongs to the whole process. Fixed at 022 it turns 0666 into 0644 for the
    // companion, and the old one is put back after the rows.
    mode_t mask = umask(022);
    struct row {
        const char* label;
        std::string name;
        bool like_output;
        planned_call failure;
        bool made;
        mode_t mode;
    } rows[] = {
        {"like the output it replaces", "output", true, {}, true, 0604},
        {"a companion", "1.part", false, {}, true, 0644},
        {"a name taken", "output", true, {}, false, 0},
        {"refused", "2.part", false, {"open_at", 0, EACCES}, false, 0},
    };
    // The rows build on one another: the third is refused because the first has made "output"
    // already.
    for (const row& r : rows) {
        plan_failure(r.failure);
        os_handle file = create_staged(stage, r.name, r.like_output ? &place : nullptr);
        EXPECT_EQ(file != no_os_handle, r.made) << r.label;
        if (file == no_os_handle) continue;
        os_close(file);
        struct stat info;
        ASSERT_EQ(stat((stage.path + "/" + r.name).c_str(), &info), 0) << r.label;
        EXPECT_EQ(info.st_mode & 07777, r.mode) << r.label;
    }
    umask(mask);
    // The file layer opens it by its path, or, where code page 437 cannot spell that
    // path, through the stage's handle.
    EXPECT_EQ(staged_typed_path(stage, "output"), stage.path + "/output");
    // The copy shares the open handle and only its path is changed. The folder it names need not
    // exist, since the expected path goes through the handle.
    run_stage far = stage;
    far.path = directory + "/\xC5\xBElu\xC5\xA5/.quillform.1.abcdef";
    EXPECT_EQ(staged_typed_path(far, "output"),
              "/proc/self/fd/" + std::to_string(stage.handle) + "/output");
}

// Whether a name beside the output can take a staged file: 0 free, 1 the same bytes are
// there, 2 taken, 3 the folder cannot be had.
TEST_F(stage_test, the_state_of_a_name) {
    // The staged file 1.part is what the names below are compared with. A link is taken even when
    // it leads to the same bytes, as link.png does.
    staged("png bytes");
    fs::create_directory(path("textures"));
    write("textures/same.png", "png bytes");
    write("textures/other.png", "other bytes");
    fs::create_symlink("same.png", path("textures/link.png"));
    write("file_folder", "x");
    fs::create_directory(path("real_folder"));
    fs::create_directory_symlink("real_folder", path("linked_folder"));
    struct row {
        const char* label;
        const char* folder;
        const char* name;
        planned_call failure;
        int state;
    } rows[] = {
        {"free", "textures", "new.png", {}, 0},
        {"the same bytes", "textures", "same.png", {}, 1},
        {"other bytes", "textures", "other.png", {}, 2},
        {"a link", "textures", "link.png", {}, 2},
        {"a folder not made yet", "missing", "new.png", {}, 0},
        {"a folder not made yet, in a directory that refuses it",
         "missing",
         "new.png",
         {"access_at", 0, EACCES},
         3},
        {"a file in the folder's place", "file_folder", "new.png", {}, 3},
        {"a link in the folder's place", "linked_folder", "new.png", {}, 3},
        {"a folder that refuses new files", "textures", "new.png", {"access_at", 0, EACCES}, 3},
        {"the output's directory cannot be opened",
         "textures",
         "new.png",
         {"open_at", 0, EMFILE},
         3},
        {"the folder cannot be opened", "textures", "new.png", {"open_at", 1, EACCES}, 3},
        {"the file there cannot be opened", "textures", "same.png", {"open_at", 2, EACCES}, 2},
        {"the file there cannot be read", "textures", "same.png", {"pread", 0, EIO}, 2},
    };
    // Asking changes nothing, so the rows share one set of files, and the folder "missing" is
    // still missing in its second row. Opens run from the output's folder to the named folder to
    // the file there, which is why counts 0, 1 and 2 hit them in turn. A folder not made yet is
    // judged by whether the output's folder would let it be made.
    for (const row& r : rows) {
        plan_failure(r.failure);
        EXPECT_EQ(staged_name_state(stage, r.folder, r.name, "1.part"), r.state) << r.label;
    }
}

// The same bytes already there count as success, yet placed is false: the run did not make that
// file, so undoing must not remove it. Where the code is an error, the staged file stays in the
// stage.
TEST_F(stage_test, files_put_in_place_beside_the_output) {
    struct row {
        const char* label;
        const char* there; // what "textures/a.png" holds before, "" for nothing
        planned_call failure;
        int32_t code;
        bool placed;
        const char* after; // what it holds after
        bool staged_left;
    } rows[] = {
        {"a new name", "", {}, host_ok, true, "png", false},
        {"the same bytes there", "png", {}, host_ok, false, "png", false},
        {"another file there", "other", {}, host_name_taken, false, "other", true},
        {"the folder cannot be made",
         "",
         {"make_directory_at", 0, ENOSPC},
         host_disk_full,
         false,
         "",
         true},
        {"the folder is refused",
         "",
         {"make_directory_at", 0, EACCES},
         host_access_denied,
         false,
         "",
         true},
        {"no room", "", {"rename_at", 0, ENOSPC}, host_disk_full, false, "", true},
        {"the output's directory is gone",
         "",
         {"open_at", 0, ENOENT},
         host_not_found,
         false,
         "",
         true},
    };
    for (const row& r : rows) {
        fs::remove_all(path("textures"));
        if (*r.there) {
            fs::create_directory(path("textures"));
            write("textures/a.png", r.there);
        }
        // Staged before the failure is planned: making the stage opens folders itself and would
        // use up a failure meant for the first open of place_staged.
        staged("png");
        plan_failure(r.failure);
        // Starts as true, so a false afterwards was written by the call.
        bool placed = true;
        EXPECT_EQ(place_staged(stage, "textures", "a.png", "1.part", placed), r.code) << r.label;
        EXPECT_EQ(placed, r.placed) << r.label;
        EXPECT_EQ(exists("textures/a.png") ? read("textures/a.png") : "", r.after) << r.label;
        EXPECT_EQ(fs::exists(stage.path + "/1.part"), r.staged_left) << r.label;
        if (placed) {
            unplace_staged(stage, "textures", "a.png");
            EXPECT_FALSE(exists("textures/a.png")) << r.label;
        }
        // The failure is lifted before the clearing up. In the rows that end well the staged file
        // is gone already, and drop_staged has to accept that.
        plan_failure({});
        drop_staged(stage, "1.part");
        EXPECT_FALSE(fs::exists(stage.path + "/1.part")) << r.label;
        // Closed and reset here so the next row can make its own stage and TearDown does not close
        // this handle a second time.
        os_close(stage.handle);
        stage = {};
    }
    // A link in the folder's place is never followed.
    fs::remove_all(path("textures"));
    fs::create_directory(path("elsewhere"));
    fs::create_directory_symlink("elsewhere", path("textures"));
    staged("png");
    bool placed = true;
    // The file would land in "elsewhere" if the link were followed; that folder staying empty
    // shows that nothing went through it.
    EXPECT_EQ(place_staged(stage, "textures", "a.png", "1.part", placed), host_path_not_found);
    EXPECT_TRUE(fs::is_empty(path("elsewhere")));
}

// Errors are gathered into fewer host codes: EPERM joins EACCES as host_access_denied, EDQUOT
// joins ENOSPC as host_disk_full, and EXDEV is host_other_failure. In each failed row the earlier
// output still holds "old".
TEST_F(stage_test, the_output_put_in_place) {
    struct row {
        const char* label;
        planned_call failure;
        int32_t code;
        const char* after;
    } rows[] = {
        {"replacing the earlier one", {}, host_ok, "new"},
        {"the directory cannot be opened", {"open_at", 0, EACCES}, host_access_denied, "old"},
        {"refused", {"rename_at", 0, EPERM}, host_access_denied, "old"},
        {"no room", {"rename_at", 0, EDQUOT}, host_disk_full, "old"},
        {"another disk", {"rename_at", 0, EXDEV}, host_other_failure, "old"},
    };
    for (const row& r : rows) {
        write("scene.wrl", "old");
        output_place place = output_place_of(path("scene.wrl"));
        ASSERT_TRUE(make_stage(place, stage));
        os_handle file = create_staged(stage, "output", &place);
        int64_t moved = 0;
        ASSERT_EQ(os_write(file, 0, "new", 3, &moved), host_ok);
        os_close(file);
        // Planned only now, so open_at 0 is the first open of put_output_in_place and not one of
        // make_stage.
        plan_failure(r.failure);
        EXPECT_EQ(put_output_in_place(stage, "output", place), r.code) << r.label;
        EXPECT_EQ(read("scene.wrl"), r.after) << r.label;
        plan_failure({});
        os_close(stage.handle);
        stage = {};
    }
}
} // namespace

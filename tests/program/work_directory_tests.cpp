// The private directories of a run, as rows: how one is made and locked, which ones a
// later run takes for a dead run's and removes, and the removal at the end (on the way
// out, or by a signal), each with the system calls of the file services made to fail
// (through host_calls). The end is tried in a child process, which it ends.
#include "runtime/program/work_directory.h"

#include "runtime/core/host_process.h"
#include "runtime/files/host_files.h"
#include "runtime/files/host_files_posix.h"
#include "runtime/files/open_files.h"
#include "tests/files/planned_calls.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// An id no process has: above the largest the kernel hands out.
constexpr const char* dead_id = "999999999";

class work_directory_test : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillform_work_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        parent = pattern;
        plan_calls();
    }
    void TearDown() override {
        host_calls = system_file_calls;
        fs::remove_all(parent);
    }

    std::string path(const std::string& name) const { return parent + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    bool exists(const std::string& name) const {
        return fs::exists(fs::symlink_status(path(name)));
    }

    // A directory as a dead run leaves it: a name of the form, with work files in it.
    void dead_directory(const std::string& name) const {
        fs::create_directory(path(name));
        write(name + "/TEMP_V.TMP", "1 2 3\r\n");
        write(name + "/TEMP_F.TMP", "1 2 3\r\n");
    }

    // Runs `work` in a child process; its wait status.
    static int in_child(const std::function<void()>& work) {
        pid_t child = fork();
        if (child == 0) {
            work();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    std::string parent;
};

TEST_F(work_directory_test, a_private_directory_is_named_private_and_locked) {
    std::string problem;
    std::string made = make_private_directory(parent, "quillform", problem);
    ASSERT_FALSE(made.empty()) << problem;
    std::regex form(parent + "/quillform\\." + std::to_string(getpid()) + "\\.[A-Za-z0-9]{6}");
    EXPECT_TRUE(std::regex_match(made, form)) << made;
    struct stat info;
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Its lock is held for the life of the process: another handle does not get it.
    os_handle other = no_os_handle;
    ASSERT_EQ(os_open_directory(os_current_directory, made, true, &other), host_ok);
    EXPECT_FALSE(os_try_lock(other));
    os_close(other);
    // A parent given with its "/" gives the same form.
    std::string again = make_private_directory(parent + "/", "quillform", problem);
    EXPECT_TRUE(std::regex_match(again, form)) << again;
}

TEST_F(work_directory_test, a_private_directory_that_cannot_be_made_or_locked) {
    struct row {
        const char* label;
        planned_call failure;
        bool made;
        bool locked;
        const char* problem;
    } rows[] = {
        {"refused", {"make_temporary_directory", 0, EACCES}, false, false, ": Permission denied"},
        {"no room",
         {"make_temporary_directory", 0, ENOSPC},
         false,
         false,
         ": No space left on device"},
        // Made, but its lock cannot be had: it is used all the same, as a directory
        // whose run is alive (its id says so) until the run ends.
        {"the handle for the lock", {"open_at", 0, EMFILE}, true, false, ""},
        {"the lock", {"lock", 0, ENOLCK}, true, false, ""},
    };
    for (const row& r : rows) {
        plan_failure(r.failure);
        std::string problem;
        std::string made = make_private_directory(parent, "quillform", problem);
        EXPECT_EQ(!made.empty(), r.made) << r.label;
        EXPECT_EQ(problem, r.made ? "" : parent + r.problem) << r.label;
        if (made.empty()) continue;
        os_handle other = no_os_handle;
        ASSERT_EQ(os_open_directory(os_current_directory, made, true, &other), host_ok);
        EXPECT_EQ(os_try_lock(other), !r.locked) << r.label;
        os_close(other);
    }
}

TEST_F(work_directory_test, the_directories_of_dead_runs) {
    struct row {
        const char* label;
        std::string name;
        std::function<void(const std::string&)> make;
        bool removed;
    };
    auto dead = [&](const std::string& name) { dead_directory(name); };
    os_handle held = no_os_handle;
    std::vector<row> rows = {
        {"a dead run's", std::string("quillform.") + dead_id + ".abcdef", dead, true},
        {"another dead run's", std::string("quillform.") + dead_id + ".ABC123", dead, true},
        {"a live run's", "quillform." + std::to_string(getpid()) + ".abcdef", dead, false},
        {"another prefix's", std::string("other.") + dead_id + ".abcdef", dead, false},
        {"an ending not of six", std::string("quillform.") + dead_id + ".abc", dead, false},
        {"no id", "quillform.x.abcdef", dead, false},
        {"a file", std::string("quillform.") + dead_id + ".file00",
         [&](const std::string& name) { write(name, "x"); }, false},
        {"a link to a directory", std::string("quillform.") + dead_id + ".link00",
         [&](const std::string& name) {
             dead_directory("target");
             fs::create_directory_symlink("target", path(name));
         },
         false},
        // Held by a run the id does not tell (another process namespace, say).
        {"a locked one", std::string("quillform.") + dead_id + ".locked",
         [&](const std::string& name) {
             dead_directory(name);
             ASSERT_EQ(os_open_directory(os_current_directory, path(name), true, &held), host_ok);
             ASSERT_TRUE(os_try_lock(held));
         },
         false},
    };
    if (geteuid() == 0)
        rows.push_back({"another user's", std::string("quillform.") + dead_id + ".others",
                        [&](const std::string& name) {
                            dead_directory(name);
                            ASSERT_EQ(chown(path(name).c_str(), 1, 1), 0);
                        },
                        false});
    for (const row& r : rows) r.make(r.name);
    remove_dead_directories(parent, "quillform");
    for (const row& r : rows) EXPECT_EQ(!exists(r.name), r.removed) << r.label;
    EXPECT_TRUE(exists("target/TEMP_V.TMP"));
    os_close(held);
}

TEST_F(work_directory_test, dead_runs_directories_when_calls_fail) {
    std::string name = std::string("quillform.") + dead_id + ".abcdef";
    struct row {
        const char* label;
        planned_call failure;
        bool removed;
        bool files_left;
    } rows[] = {
        {"nothing fails", {}, true, false},
        {"the folder cannot be opened", {"open_at", 0, EACCES}, false, true},
        {"the folder cannot be listed", {"read_entries", 0, EIO}, false, true},
        {"the look at the directory", {"stat_at", 0, EIO}, false, true},
        {"the directory cannot be opened", {"open_at", 1, EMFILE}, false, true},
        {"its lock cannot be tried", {"lock", 0, ENOLCK}, false, true},
        // The folder's listing takes two reads (the names, then the end).
        {"the directory cannot be listed", {"read_entries", 2, EIO}, false, true},
        {"a file cannot be removed", {"unlink_at", 0, EACCES}, false, true},
        {"the empty directory cannot be removed", {"unlink_at", 2, EBUSY}, false, false},
    };
    for (const row& r : rows) {
        dead_directory(name);
        plan_failure(r.failure);
        remove_dead_directories(parent, "quillform");
        EXPECT_EQ(!exists(name), r.removed) << r.label;
        EXPECT_EQ(exists(name + "/TEMP_V.TMP") || exists(name + "/TEMP_F.TMP"), r.files_left)
            << r.label;
        plan_failure({});
        fs::remove_all(path(name));
    }
}

// The end removes the work files and then the directory, on every way out.
TEST_F(work_directory_test, the_end_removes_the_work_directory) {
    struct row {
        const char* label;
        std::function<void()> end;
        bool removed;
        bool by_signal;
    } rows[] = {
        {"the process ends", [] { host_process_end(0); }, true, false},
        {"SIGTERM", [] { raise(SIGTERM); }, true, true},
        {"SIGINT", [] { raise(SIGINT); }, true, true},
        {"SIGHUP", [] { raise(SIGHUP); }, true, true},
        {"SIGPIPE", [] { raise(SIGPIPE); }, true, true},
        {"the work directory removed at once", [] { remove_work_directory(); }, true, false},
    };
    for (const row& r : rows) {
        std::string problem;
        std::string made = make_private_directory(parent, "quillform", problem);
        std::ofstream(made + "/TEMP_V.TMP") << "1\r\n";
        std::ofstream(made + "/TEMP_F.TMP") << "1\r\n";
        int status = in_child([&] {
            host_calls = system_file_calls; // a signal handler may not count calls
            remove_at_end(made, {"TEMP_V.TMP", "TEMP_VT.TMP", "TEMP_F.TMP"});
            r.end();
        });
        EXPECT_EQ(WIFSIGNALED(status), r.by_signal) << r.label;
        EXPECT_EQ(!fs::exists(made), r.removed) << r.label;
    }
}

TEST_F(work_directory_test, a_signal_ignored_from_the_start_stays_ignored) {
    std::string problem;
    std::string made = make_private_directory(parent, "quillform", problem);
    int status = in_child([&] {
        signal(SIGTERM, SIG_IGN);
        remove_at_end(made, {});
        raise(SIGTERM);
    });
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(fs::exists(made));
}

// What the end does when the system refuses: a directory that another file appears in
// is tried again, a refusal ends the attempts, and the end goes on either way.
TEST_F(work_directory_test, the_end_when_calls_fail) {
    struct row {
        const char* label;
        planned_call failure;
        bool removed;
        int removals_tried; // of the directory
    } rows[] = {
        {"nothing fails", {}, true, 1},
        {"a file appeared meanwhile", {"unlink_at", 0, ENOTEMPTY}, true, 2},
        {"... as the system may say it", {"unlink_at", 0, EEXIST}, true, 2},
        {"files keep appearing", {"unlink_at", 0, ENOTEMPTY, true}, false, 100},
        {"the directory is refused", {"unlink_at", 0, EACCES, true}, false, 1},
        // Taken as done: the system said so (the directory is in fact still there).
        {"the directory is gone already", {"unlink_at", 0, ENOENT}, false, 1},
        {"a work file is refused", {"unlink", 0, EPERM, true}, false, 100},
    };
    for (const row& r : rows) {
        std::string problem;
        std::string made = make_private_directory(parent, "quillform", problem);
        std::ofstream(made + "/TEMP_V.TMP") << "1\r\n";
        // The child reports how often it tried to remove the directory.
        int status = in_child([&] {
            plan_calls();
            plan_failure(r.failure);
            remove_at_end(made, {"TEMP_V.TMP"});
            remove_work_directory();
            _exit(planned_call_count("unlink_at"));
        });
        ASSERT_TRUE(WIFEXITED(status)) << r.label;
        EXPECT_EQ(WEXITSTATUS(status), r.removals_tried) << r.label;
        EXPECT_EQ(!fs::exists(made), r.removed) << r.label;
        fs::remove_all(made);
    }
}

// A stage elsewhere goes at the end with every file in it, even where no work
// directory is (the window), and at once when asked.
TEST_F(work_directory_test, a_stage_goes_with_its_files) {
    for (bool now : {false, true}) {
        std::string problem;
        std::string stage = make_private_directory(parent, ".quillform", problem);
        std::ofstream(stage + "/output") << "scene";
        std::ofstream(stage + "/1.part") << "png";
        int status = in_child([&] {
            remove_stage_at_end(stage);
            if (now) {
                remove_stage_now();
                _exit(fs::exists(stage) ? 1 : 0);
            }
            host_process_end(0);
        });
        EXPECT_EQ(status, 0) << now;
        EXPECT_FALSE(fs::exists(stage)) << now;
    }
}
} // namespace

// The host edge's services beyond the open files, as rows: looks at names and links,
// the one resolver of paths, the directories a run makes and the renames that put
// files in place, each with every system call it makes made to fail in turn (through
// host_calls), and what the service answers then: the host code of errno_rows, or the
// service's own fallback. The tables that turn those codes into runtime errors close it.
#include "runtime/files/host_files.h"
#include "runtime/files/host_files_posix.h"
#include "runtime/files/open_files.h"
#include "tests/files/file_fixture.h"
#include "tests/files/planned_calls.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Runs the os_ services on real files in a fresh directory and checks the host code, the results
// and what is left on disk. Most tests are tables: each row arms plan_failure with a system call's
// name and an errno, or with an empty plan for a plain run, then makes one service call. Rows may
// depend on what earlier rows left behind. The fixture adds the planned calls and directory
// handles that are closed at the end of the test.
class host_edge_test : public file_test {
  protected:
    // plan_calls has to follow the base SetUp, which fills host_calls anew.
    void SetUp() override {
        file_test::SetUp();
        plan_calls();
    }

    // The test's directory, held open.
    os_handle here() {
        // The handle goes on the list that TearDown closes, so a test must not close it itself.
        // Call this before planning a failure, or the plan may strike this open instead of the
        // call under test.
        os_handle handle = no_os_handle;
        EXPECT_EQ(os_open_directory(os_current_directory, directory, true, &handle), host_ok);
        handles.push_back(handle);
        return handle;
    }

    void TearDown() override {
        // Closed before the base class removes the directory they refer to.
        for (os_handle handle : handles) os_close(handle);
        file_test::TearDown();
    }

    std::vector<os_handle> handles;
};

// Turns a kind into the word the rows hold, so a mismatch prints readable text; a FIFO falls under
// "other".
const char* kind_text(os_kind kind) {
    switch (kind) {
    case os_kind::regular: return "regular";
    case os_kind::directory: return "directory";
    case os_kind::link: return "link";
    default: return "other";
    }
}

// Each row is looked at twice, by full path from the current directory and by bare name from a
// held handle, and both must give the same code. A missing name answers host_not_found, while a
// file used as a directory answers host_path_not_found.
TEST_F(host_edge_test, looks_at_names) {
    write_file("file", "12345");
    mkdir(path("dir").c_str(), 0700);
    symlink("file", path("link").c_str());
    symlink("nowhere", path("dangling").c_str());
    mkfifo(path("fifo").c_str(), 0600);
    struct row {
        const char* label;
        const char* name;
        bool follow;
        planned_call failure;
        int32_t code;
        const char* kind;
        int64_t size;
    } rows[] = {
        {"a regular file", "file", true, {}, host_ok, "regular", 5},
        {"a directory", "dir", true, {}, host_ok, "directory", -1},
        {"a link, followed", "link", true, {}, host_ok, "regular", 5},
        {"a link, not followed", "link", false, {}, host_ok, "link", 4},
        {"a FIFO", "fifo", true, {}, host_ok, "other", 0},
        {"nothing of that name", "none", true, {}, host_not_found, "", 0},
        {"a link that leads nowhere", "dangling", true, {}, host_not_found, "", 0},
        {"a link that leads nowhere, not followed", "dangling", false, {}, host_ok, "link", 7},
        {"a file on the way", "file/inner", true, {}, host_path_not_found, "", 0},
        {"the look refused", "file", true, {"stat_path", 0, EACCES}, host_access_denied, "", 0},
        {"the look without following refused",
         "file",
         false,
         {"stat_at", 0, EACCES},
         host_access_denied,
         "",
         0},
        {"the look fails", "file", false, {"stat_at", 0, EIO}, host_io_fault, "", 0},
    };
    os_handle directory_handle = here();
    for (const row& r : rows) {
        for (bool from_here : {true, false}) {
            // From here, a look that follows is the plain stat the opens make; from a
            // directory held open it is fstatat.
            planned_call failure = r.failure;
            // Only the rows that follow links need the swap; those that do not follow name stat_at
            // already, which serves both ways of looking.
            if (!from_here && failure.call == std::string_view("stat_path"))
                failure.call = "stat_at";
            plan_failure(failure);
            os_entry entry;
            int32_t code = from_here ? os_look(os_current_directory, path(r.name), r.follow, &entry)
                                     : os_look(directory_handle, r.name, r.follow, &entry);
            EXPECT_EQ(code, r.code) << r.label << (from_here ? "" : " (at)");
            // The entry is compared only after a look that worked.
            if (code != host_ok) continue;
            EXPECT_STREQ(kind_text(entry.kind), r.kind) << r.label;
            // A size of -1 marks the directory, whose size depends on the file system. A link's
            // size is the length of its target's text: 4 for "file", 7 for "nowhere".
            if (r.size >= 0) {
                EXPECT_EQ(entry.size, r.size) << r.label;
            }
            // Everything looked at was made by this process, so it belongs to the user running the
            // test.
            EXPECT_TRUE(entry.users_own) << r.label;
        }
    }
}

// The target comes back as the link stores it, "file" and not a full path. When the answer is
// false the caller's string must be left alone, which the starting value "unchanged" shows.
TEST_F(host_edge_test, link_targets) {
    write_file("file", "x");
    symlink("file", path("link").c_str());
    symlink("/somewhere/else", path("absolute").c_str());
    struct row {
        const char* label;
        const char* name;
        planned_call failure;
        bool link;
        const char* target;
    } rows[] = {
        {"a relative link", "link", {}, true, "file"},
        {"an absolute link", "absolute", {}, true, "/somewhere/else"},
        {"no link", "file", {}, false, ""},
        {"nothing", "none", {}, false, ""},
        {"the link cannot be read", "link", {"read_link", 0, EACCES}, false, ""},
    };
    for (const row& r : rows) {
        plan_failure(r.failure);
        std::string target = "unchanged";
        EXPECT_EQ(os_link_target(path(r.name), target), r.link) << r.label;
        EXPECT_EQ(target, r.link ? r.target : "unchanged") << r.label;
    }
}

// The one resolver: what exists resolved as the system resolves it, the rest by its
// text; a call that fails leaves what it could not resolve as its text says.
TEST_F(host_edge_test, the_one_resolver) {
    // The temporary directory's own path may lead through a link, so the expected results are
    // built on its resolved form.
    std::string real;
    {
        char* resolved = realpath(directory.c_str(), nullptr);
        real = resolved;
        std::free(resolved);
    }
    mkdir(path("sub").c_str(), 0700);
    mkdir(path("sub/inner").c_str(), 0700);
    write_file("sub/file", "x");
    // Makes the order of resolving visible: deep leads to sub/inner, so "deep/../file" is
    // sub/file, whereas cancelling the dots by text alone would give a file directly in the test's
    // directory.
    symlink(path("sub/inner").c_str(), path("deep").c_str());
    symlink("sub", path("via").c_str());
    // The rows hold relative paths, so the process moves into the test's directory; the old one is
    // kept because the current directory belongs to the whole process and later tests share it.
    char* before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(directory.c_str()), 0);
    // In "via/new/more.wrl" only via exists: it becomes sub, and new/more.wrl is added as text.
    // After one failed real_path the link still comes out as sub, so the resolver gets there by a
    // further call; in the last row via stays in the answer. Without a current directory the
    // relative text comes back unchanged.
    struct row {
        const char* label;
        std::string path;
        planned_call failure;
        std::string resolved;
    } rows[] = {
        {"a file", "sub/file", {}, real + "/sub/file"},
        {"a name not made yet", "sub/new.wrl", {}, real + "/sub/new.wrl"},
        {"dots", "./sub/./inner/../file", {}, real + "/sub/file"},
        {"through a link", "via/file", {}, real + "/sub/file"},
        {"a missing tail through a link", "via/new/more.wrl", {}, real + "/sub/new/more.wrl"},
        // The system leaves a link's target by "..": an open of this name opens sub/file.
        {"dot-dot after a link", "deep/../file", {}, real + "/sub/file"},
        {"dot-dot in a missing tail", "sub/new/../file2", {}, real + "/sub/file2"},
        {"an absolute path", real + "/via/file", {}, real + "/sub/file"},
        {"no current directory", "sub/file", {"current_directory", 0, ENOENT}, "sub/file"},
        {"the whole path cannot be resolved",
         "via/file",
         {"real_path", 0, EIO},
         real + "/sub/file"},
        {"nothing can be resolved", "via/file", {"real_path", 0, EIO, true}, real + "/via/file"},
    };
    for (const row& r : rows) {
        plan_failure(r.failure);
        EXPECT_EQ(os_resolved_path(r.path), r.resolved) << r.label;
    }
    // An empty plan replaces the last row's, so that nothing is left set to fail after the loop.
    plan_failure({});
    ASSERT_EQ(chdir(before), 0);
    std::free(before);
}

// Whatever is there but is not a directory, be it a file or an unfollowed link, answers
// host_path_not_found; only a missing name answers host_not_found. Running out of descriptors
// counts as host_io_fault.
TEST_F(host_edge_test, directories_opened) {
    mkdir(path("dir").c_str(), 0700);
    symlink("dir", path("link").c_str());
    write_file("file", "x");
    struct row {
        const char* label;
        const char* name;
        bool follow;
        planned_call failure;
        int32_t code;
    } rows[] = {
        {"a directory", "dir", false, {}, host_ok},
        {"a link, followed", "link", true, {}, host_ok},
        // A link in a directory's place is not that directory.
        {"a link, not followed", "link", false, {}, host_path_not_found},
        {"a file", "file", true, {}, host_path_not_found},
        {"nothing", "none", true, {}, host_not_found},
        {"refused", "dir", true, {"open_at", 0, EACCES}, host_access_denied},
        {"too many open files", "dir", true, {"open_at", 0, EMFILE}, host_io_fault},
    };
    os_handle directory_handle = here();
    for (const row& r : rows) {
        plan_failure(r.failure);
        os_handle handle = no_os_handle;
        EXPECT_EQ(os_open_directory(directory_handle, r.name, r.follow, &handle), r.code)
            << r.label;
        // A handle is set exactly when the code is host_ok, so a caller has nothing to close after
        // a failure.
        EXPECT_EQ(handle != no_os_handle, r.code == host_ok) << r.label;
        if (handle != no_os_handle) os_close(handle);
    }
}

// Only a regular file reached without a link may be opened. The FIFO has no writer, and a plain
// blocking open for reading would wait for one, so this row would hang the test if the service
// opened it that way.
TEST_F(host_edge_test, entries_opened_for_reading) {
    write_file("file", "abc");
    symlink("file", path("link").c_str());
    mkfifo(path("fifo").c_str(), 0600);
    mkdir(path("dir").c_str(), 0700);
    struct row {
        const char* label;
        const char* name;
        planned_call failure;
        int32_t code;
    } rows[] = {
        {"a regular file", "file", {}, host_ok},
        {"a link to it", "link", {}, host_access_denied},
        {"a FIFO, at once", "fifo", {}, host_access_denied},
        {"a directory", "dir", {}, host_access_denied},
        {"nothing", "none", {}, host_not_found},
        {"the open fails", "file", {"open_at", 0, EIO}, host_io_fault},
        {"the look at what opened fails", "file", {"stat_handle", 0, EIO}, host_access_denied},
    };
    os_handle directory_handle = here();
    // Counted after here(), so the held directory is in both counts. In the stat_handle row the
    // file is already open when the look fails, and the equal count at the end shows that the
    // service closed it again.
    int before = open_descriptor_count();
    for (const row& r : rows) {
        plan_failure(r.failure);
        os_handle handle = no_os_handle;
        EXPECT_EQ(os_open_entry(directory_handle, r.name, &handle), r.code) << r.label;
        if (handle == no_os_handle) continue;
        char bytes[3] = {};
        int64_t moved = 0;
        // Reads from the start, which shows that the handle is usable and belongs to the named
        // file.
        EXPECT_EQ(os_read(handle, 0, bytes, 3, &moved), host_ok) << r.label;
        EXPECT_EQ(std::string(bytes, 3), "abc") << r.label;
        os_close(handle);
    }
    EXPECT_EQ(open_descriptor_count(), before);
}

// The order of the rows matters: the first makes "new" and the second finds it taken. A taken name
// gives the same code whether a file or a directory holds it.
TEST_F(host_edge_test, directories_made) {
    write_file("file", "x");
    struct row {
        const char* label;
        const char* name;
        planned_call failure;
        int32_t code;
    } rows[] = {
        {"a new one", "new", {}, host_ok},
        {"the name is a directory's", "new", {}, host_name_taken},
        {"the name is a file's", "file", {}, host_name_taken},
        {"no room", "other", {"make_directory_at", 0, ENOSPC}, host_disk_full},
        {"refused", "other", {"make_directory_at", 0, EACCES}, host_access_denied},
    };
    os_handle directory_handle = here();
    for (const row& r : rows) {
        plan_failure(r.failure);
        EXPECT_EQ(os_make_directory(directory_handle, r.name), r.code) << r.label;
    }
    // Both rows that name "other" fail, so it must not exist at all.
    EXPECT_FALSE(exists("other"));
}

// A new entry takes the permissions of the file it stands for (and, for root, its
// owner), else those of a new file; a change that fails leaves the file made.
TEST_F(host_edge_test, entries_created) {
    write_file("model", "x");
    // Set explicitly, since the mode of a file just written depends on the umask. 0640 also
    // differs from the 0644 of a new file, so a copied mode can be told from a default one.
    chmod(path("model").c_str(), 0640);
    // Giving a file to another user needs root, so ownership is set up and checked only then.
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path("model").c_str(), 1, 2), 0);
    }
    // Fixes the default the rows expect: 0666 without the bits of 022 is 0644. The mask belongs to
    // the process, so the old one is put back after the loop.
    mode_t mask = umask(022);
    // When the mode cannot be changed the file stays at 0600, so it starts out closed to others
    // and is opened up only by that change. Mode and owner fail independently: a refused owner
    // still leaves 0640. A model that is missing or cannot be looked at counts as none.
    struct row {
        const char* label;
        const char* name;
        const char* like;
        planned_call failure;
        int32_t code;
        mode_t mode;
        bool owner_copied;
    } rows[] = {
        {"like a file", "a", "model", {}, host_ok, 0640, true},
        {"a new file", "b", "", {}, host_ok, 0644, false},
        {"like a file not there", "c", "none", {}, host_ok, 0644, false},
        {"the name is taken", "model", "", {}, host_name_taken, 0, false},
        {"refused", "d", "", {"open_at", 0, EACCES}, host_access_denied, 0, false},
        {"the mode cannot be changed",
         "e",
         "model",
         {"change_mode", 0, EPERM},
         host_ok,
         0600,
         true},
        {"the owner cannot be changed",
         "f",
         "model",
         {"change_owner", 0, EPERM},
         host_ok,
         0640,
         false},
        {"the look at the model fails", "g", "model", {"stat_path", 0, EIO}, host_ok, 0644, false},
    };
    os_handle directory_handle = here();
    for (const row& r : rows) {
        plan_failure(r.failure);
        os_handle handle = no_os_handle;
        // An empty name must stay empty, because path("") would name the test's directory and make
        // that the model.
        std::string like = *r.like ? path(r.like) : "";
        EXPECT_EQ(os_create_entry(directory_handle, r.name, like, &handle), r.code) << r.label;
        if (r.code != host_ok) {
            EXPECT_EQ(handle, no_os_handle) << r.label;
            continue;
        }
        int64_t moved = 0;
        EXPECT_EQ(os_write(handle, 0, "new", 3, &moved), host_ok) << r.label;
        os_close(handle);
        EXPECT_EQ(read_file(r.name), "new") << r.label;
        struct stat info;
        ASSERT_EQ(stat(path(r.name).c_str(), &info), 0) << r.label;
        // The mask 07777 takes in the set-user, set-group and sticky bits, so none of them may
        // appear either.
        EXPECT_EQ(info.st_mode & 07777, r.mode) << r.label;
        if (root) {
            EXPECT_EQ(info.st_uid == 1, r.owner_copied) << r.label;
        }
    }
    umask(mask);
    // The row whose name was taken must not have emptied or replaced the existing file.
    EXPECT_EQ(read_file("model"), "x");
}

// Covers both ways to place a file without replacing another. Where rename_at answers EINVAL, the
// service falls back on link_at, which refuses a taken name by itself; if links are refused too,
// the rename fails and the source stays. After a successful fallback the source name must be gone,
// or the file would be left with two names.
TEST_F(host_edge_test, renames) {
    struct row {
        const char* label;
        bool replace;
        bool target_there;
        planned_call failure;
        planned_call then; // a second call that fails
        int32_t code;
        std::string target; // what the target holds afterwards
        bool source_left;
    } rows[] = {
        {"to a new name", false, false, {}, {}, host_ok, "new", false},
        {"never over another file", false, true, {}, {}, host_name_taken, "old", true},
        {"over another file, when asked", true, true, {}, {}, host_ok, "new", false},
        {"a file system that cannot refuse to replace",
         false,
         false,
         {"rename_at", 0, EINVAL},
         {},
         host_ok,
         "new",
         false},
        {"... and another file there",
         false,
         true,
         {"rename_at", 0, EINVAL},
         {},
         host_name_taken,
         "old",
         true},
        {"... and no links either",
         false,
         false,
         {"rename_at", 0, EINVAL},
         {"link_at", 0, EPERM},
         host_access_denied,
         "",
         true},
        {"no room", false, false, {"rename_at", 0, ENOSPC}, {}, host_disk_full, "", true},
        {"another disk", true, false, {"rename_at", 0, EXDEV}, {}, host_other_failure, "", true},
        {"a directory gone on the way",
         false,
         false,
         {"rename_at", 0, ENOENT},
         {},
         host_not_found,
         "",
         true},
    };
    os_handle directory_handle = here();
    for (const row& r : rows) {
        // Each row starts afresh, since the row before may have moved the source away or left a
        // target behind.
        write_file("source", "new");
        std::remove(path("target").c_str());
        if (r.target_there) write_file("target", "old");
        plan_failure(r.failure);
        // Only the row without links uses the second plan: rename_at has to fail first for link_at
        // to be reached.
        plan_second_failure(r.then);
        EXPECT_EQ(os_rename(directory_handle, "source", directory_handle, "target", r.replace),
                  r.code)
            << r.label;
        // A missing target is compared as an empty string, which no row uses as contents.
        EXPECT_EQ(exists("target") ? read_file("target") : "", r.target) << r.label;
        EXPECT_EQ(exists("source"), r.source_left) << r.label;
    }
}

// Runs as one sequence in which each step needs the state left by the one before. Directories are
// removed both by handle and name and by whole path, and both ways must give the same code when
// files remain.
TEST_F(host_edge_test, removals) {
    os_handle directory_handle = here();
    write_file("file", "x");
    EXPECT_EQ(os_remove(directory_handle, "file"), host_ok);
    EXPECT_FALSE(exists("file"));
    EXPECT_EQ(os_remove(directory_handle, "file"), host_not_found);
    mkdir(path("dir").c_str(), 0700);
    write_file("dir/inside", "x");
    EXPECT_EQ(os_remove_directory(directory_handle, "dir"), host_directory_not_empty);
    EXPECT_EQ(os_remove_empty_directory(path("dir").c_str()), host_directory_not_empty);
    // A system may say "exists" of a directory that is not empty: the same answer.
    plan_failure({"unlink_at", 0, EEXIST});
    EXPECT_EQ(os_remove_directory(directory_handle, "dir"), host_directory_not_empty);
    plan_failure({"unlink_at", 0, EEXIST});
    EXPECT_EQ(os_remove_empty_directory(path("dir").c_str()), host_directory_not_empty);
    plan_failure({"unlink", 0, EACCES});
    // The planned refusal is used up by this call, so the same removal succeeds on the next line
    // and leaves the directory empty for the steps after it.
    EXPECT_EQ(os_remove_path(path("dir/inside").c_str()), host_access_denied);
    EXPECT_EQ(os_remove_path(path("dir/inside").c_str()), host_ok);
    plan_failure({"unlink_at", 0, EBUSY});
    // A busy directory is reported as host_access_denied and is still there for the real removal
    // that follows.
    EXPECT_EQ(os_remove_empty_directory(path("dir").c_str()), host_access_denied);
    EXPECT_EQ(os_remove_empty_directory(path("dir").c_str()), host_ok);
    EXPECT_EQ(os_remove_empty_directory(path("dir").c_str()), host_not_found);
}

TEST_F(host_edge_test, directories_listed_and_removed_with_their_files) {
    mkdir(path("dir").c_str(), 0700);
    std::vector<std::string> made;
    // More names than one read of the entries holds.
    for (int i = 0; i < 300; ++i)
        made.push_back("file_" + std::to_string(i) + std::string(40, 'x'));
    for (const std::string& name : made) write_file("dir/" + name, "x");
    os_handle dir = no_os_handle;
    ASSERT_EQ(os_open_directory(os_current_directory, path("dir"), true, &dir), host_ok);
    std::vector<std::string> names;
    EXPECT_EQ(os_list_directory(dir, names), host_ok);
    // A directory gives its entries in no promised order, so both lists are sorted. Their equality
    // also shows that "." and ".." are left out and that no name is lost or doubled between reads.
    std::sort(names.begin(), names.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(names, made);
    os_close(dir);
    // Opened anew because a handle keeps its place in the listing, and the first one has already
    // been read to the end.
    ASSERT_EQ(os_open_directory(os_current_directory, path("dir"), true, &dir), host_ok);
    plan_failure({"read_entries", 0, EIO});
    EXPECT_EQ(os_list_directory(dir, names), host_io_fault);
    os_close(dir);
    // What cannot be listed cannot be emptied: the directory stays, with its files.
    plan_failure({"read_entries", 0, EIO});
    // This service returns nothing, so its outcome can be seen only in what is left on disk.
    os_remove_directory_with_files(path("dir").c_str());
    EXPECT_TRUE(exists("dir/" + made[0]));
    plan_failure({"open_at", 0, EMFILE});
    os_remove_directory_with_files(path("dir").c_str());
    EXPECT_TRUE(exists("dir/" + made[0]));
    // A file that cannot be removed keeps the directory.
    plan_failure({"unlink_at", 5, EACCES});
    os_remove_directory_with_files(path("dir").c_str());
    // Some files may already be gone, so only the directory is checked. The next call then has to
    // finish a directory that is partly emptied.
    EXPECT_TRUE(exists("dir"));
    os_remove_directory_with_files(path("dir").c_str());
    EXPECT_FALSE(exists("dir"));
    // A link in the directory's place is not followed: its target keeps its files.
    mkdir(path("target").c_str(), 0700);
    write_file("target/kept", "x");
    symlink("target", path("link").c_str());
    // The path names the link itself; following it would empty target and delete "kept".
    os_remove_directory_with_files(path("link").c_str());
    EXPECT_TRUE(exists("target/kept"));
}

TEST_F(host_edge_test, private_directories_and_their_locks) {
    // The string is both template and result: the service writes the name it made back into it.
    std::string made = path("quillform.XXXXXX");
    ASSERT_EQ(os_make_private_directory(made), host_ok);
    EXPECT_NE(made, path("quillform.XXXXXX"));
    struct stat info;
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::string refused = path("quillform.XXXXXX");
    plan_failure({"make_temporary_directory", 0, ENOSPC});
    EXPECT_EQ(os_make_private_directory(refused), host_disk_full);
    // The words come from the errno of the failure just planned, so they must be asked for before
    // another call can change it.
    EXPECT_EQ(os_error_words(), "No space left on device");
    // A lock is one holder's: a second handle of the same directory does not get it.
    os_handle first = no_os_handle, second = no_os_handle;
    // Two separate opens are needed, since the lock goes with the open and not with the process;
    // that is why one process can compete with itself here.
    ASSERT_EQ(os_open_directory(os_current_directory, made, true, &first), host_ok);
    ASSERT_EQ(os_open_directory(os_current_directory, made, true, &second), host_ok);
    EXPECT_TRUE(os_try_lock(first));
    EXPECT_FALSE(os_try_lock(second));
    // Closing the holder frees the lock, so the next refusal comes from the plan alone and the try
    // after it succeeds.
    os_close(first);
    plan_failure({"lock", 0, EWOULDBLOCK});
    EXPECT_FALSE(os_try_lock(second));
    EXPECT_TRUE(os_try_lock(second));
    os_close(second);
}

TEST_F(host_edge_test, rights_in_a_directory) {
    mkdir(path("dir").c_str(), 0700);
    EXPECT_TRUE(os_may_create_in(os_current_directory, path("dir")));
    EXPECT_FALSE(os_may_create_in(os_current_directory, path("none")));
    plan_failure({"access_at", 0, EACCES});
    EXPECT_FALSE(os_may_create_in(os_current_directory, path("dir")));
    os_handle dir = here();
    // Through a held handle, "." asks about that directory itself.
    EXPECT_TRUE(os_may_create_in(dir, "."));
    plan_failure({"access_at", 0, EROFS});
    EXPECT_FALSE(os_may_create_in(dir, "."));
    write_file("script", "#!/bin/sh\n");
    // A file just written has no execute bit, and that refuses even root, so the answer does not
    // depend on who runs the test.
    EXPECT_FALSE(os_may_run(path("script")));
    chmod(path("script").c_str(), 0700);
    EXPECT_TRUE(os_may_run(path("script")));
    plan_failure({"access_at", 0, EACCES});
    EXPECT_FALSE(os_may_run(path("script")));
    // Going through the descriptor's entry in /proc, the path keeps naming the opened directory
    // even if that directory is renamed.
    EXPECT_EQ(os_path_through_handle(dir, "name"),
              "/proc/self/fd/" + std::to_string(dir) + "/name");
}

// The runtime errors that deletions and placings tell, from the one table.
TEST(host_result_table, deletions_and_placings) {
    // A deletion singles out only host_access_denied, as 55, and gives 53 for every other row,
    // while a placing tells more causes apart. The code -99 is none of the named ones and must
    // land on the same numbers as host_other_failure, 53 and 75.
    struct row {
        int32_t code;
        int32_t after_deletion;
        int32_t after_placing;
    } rows[] = {
        {host_not_found, 53, 76},     {host_path_not_found, 53, 76},
        {host_access_denied, 55, 70}, {host_disk_full, 53, 61},
        {host_name_taken, 53, 58},    {host_directory_not_empty, 53, 70},
        {host_io_fault, 53, 75},      {host_device_unavailable, 53, 75},
        {host_other_failure, 53, 75}, {-99, 53, 75},
    };
    for (const row& r : rows) {
        EXPECT_EQ(deletion_error_number(r.code), r.after_deletion) << r.code;
        EXPECT_EQ(placing_error_number(r.code), r.after_placing) << r.code;
    }
    // The new codes are invisible after an open and a transfer, as every unlisted
    // failure is.
    for (int32_t code : {host_name_taken, host_directory_not_empty}) {
        EXPECT_EQ(open_error_number(code), 53) << code;
        EXPECT_EQ(transfer_error_number(code), 75) << code;
    }
}
} // namespace

// POSIX implementation of host_staged_file.h: links followed with readlink (a dangling
// one too), the stage made with mkdtemp and held with flock, files made in it
// through its descriptor, and renameat2 without replacing (RENAME_NOREPLACE, else a
// link and an unlink, which cannot replace either) to put them in place.
#include "runtime/program/host_staged_file.h"

#include "runtime/charset/code_page.h"
#include "runtime/files/host_file.h"
#include "runtime/files/host_file_posix.h"
#include "runtime/program/host_work_directory.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The permissions a new file gets here: 0666 less the process's mask.
mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string directory_part(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string last_part(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string joined(const std::string& directory, const std::string& name) {
    if (directory == ".") return name;
    return directory + (directory.back() == '/' ? "" : "/") + name;
}

// The directory as an absolute path with its links resolved; as much of it as the
// system can resolve (a directory too deep for realpath keeps its own text).
std::string real_directory_of(const std::string& directory) {
    if (char* real = realpath(directory.c_str(), nullptr)) {
        std::string text = real;
        std::free(real);
        return text;
    }
    std::string absolute = directory;
    if (absolute.empty() || absolute[0] != '/') {
        std::vector<char> here(PATH_MAX);
        while (!getcwd(here.data(), here.size())) {
            if (errno != ERANGE || here.size() > (1u << 20)) return absolute;
            here.resize(here.size() * 2);
        }
        absolute = std::string(here.data()) + "/" + absolute;
    }
    return host_lexically_normal(absolute);
}

// Whether the two open files hold the same bytes.
bool same_bytes(int first, int second) {
    struct stat a, b;
    if (fstat(first, &a) != 0 || fstat(second, &b) != 0 || !S_ISREG(a.st_mode) ||
        !S_ISREG(b.st_mode) || a.st_size != b.st_size)
        return false;
    std::vector<char> x(64 * 1024), y(64 * 1024);
    for (off_t at = 0; at < a.st_size;) {
        ssize_t got = pread(first, x.data(), x.size(), at);
        if (got <= 0 || pread(second, y.data(), static_cast<size_t>(got), at) != got ||
            std::memcmp(x.data(), y.data(), static_cast<size_t>(got)) != 0)
            return false;
        at += got;
    }
    return true;
}

// Whether the entry `name` of the folder is a regular file with the staged file's bytes.
bool holds_same_bytes(int folder, const std::string& name, int stage, const std::string& staged) {
    int there = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (there < 0) return false;
    int ours = openat(stage, staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool same = ours >= 0 && same_bytes(there, ours);
    if (ours >= 0) close(ours);
    close(there);
    return same;
}

// The folder of the output's directory, opened without following a link; made when
// `make` and missing. -1 (errno set) when it cannot be had as a directory.
int open_folder(const host_stage& stage, const std::string& folder, bool make) {
    int parent = open(stage.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return -1;
    if (make && host_calls.make_directory_at(parent, folder.c_str(), 0777) != 0 &&
        errno != EEXIST) {
        int error = errno;
        close(parent);
        errno = error;
        return -1;
    }
    int handle = openat(parent, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    close(parent);
    errno = error;
    return handle;
}

// Renames without replacing; where the file system cannot, links the file under its
// new name (which fails on an existing name too) and unlinks the old one. The calls
// go through the file layer's table, so that a test can make them fail.
int rename_without_replacing(int from_directory, const std::string& from, int to_directory,
                             const std::string& to) {
    if (host_calls.rename_at(from_directory, from.c_str(), to_directory, to.c_str(),
                             RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (host_calls.link_at(from_directory, from.c_str(), to_directory, to.c_str(), 0) != 0)
        return errno;
    unlinkat(from_directory, from.c_str(), 0);
    return 0;
}
} // namespace

host_output_place host_output_place_of(const std::string& path) {
    std::string target = path;
    // A link leads on to its target, read against the link's own directory; a loop
    // of links is given up after as many steps as the system itself takes.
    for (int step = 0; step < 40; ++step) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        std::vector<char> link(PATH_MAX + 1);
        ssize_t length = readlink(target.c_str(), link.data(), link.size() - 1);
        if (length <= 0) break;
        std::string leads_to(link.data(), static_cast<size_t>(length));
        target = leads_to[0] == '/' ? leads_to : joined(directory_part(target), leads_to);
    }
    host_output_place place;
    place.directory = directory_part(target);
    place.name = last_part(target);
    place.real_directory = real_directory_of(place.directory);
    struct stat info;
    place.exists = stat(target.c_str(), &info) == 0;
    place.regular = place.exists && S_ISREG(info.st_mode);
    return place;
}

bool host_make_stage(const host_output_place& place, host_stage& stage, int& error) {
    host_remove_dead_directories(place.directory, ".quillform");
    std::string problem;
    std::string path = host_make_private_directory(place.directory, ".quillform", problem);
    if (path.empty()) {
        error = errno;
        return false;
    }
    // host_make_private_directory holds its lock through a descriptor of its own.
    stage.handle = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (stage.handle < 0) {
        error = errno;
        rmdir(path.c_str());
        return false;
    }
    stage.path = path;
    stage.directory = place.directory;
    return true;
}

int host_create_staged(const host_stage& stage, const std::string& name,
                       const host_output_place* like) {
    int handle = openat(stage.handle, name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0) return -1;
    struct stat info;
    std::string target = like ? joined(like->directory, like->name) : std::string();
    if (like && like->regular && stat(target.c_str(), &info) == 0) {
        // The owner first: a change of owner may clear the set-id bits of the mode.
        if (geteuid() == 0) (void)!fchown(handle, info.st_uid, info.st_gid);
        fchmod(handle, info.st_mode & 07777);
    } else {
        fchmod(handle, new_file_mode());
    }
    return handle;
}

std::string host_staged_typed_path(const host_stage& stage, const std::string& name) {
    std::string path = stage.path + "/" + name, typed;
    if (path.size() < PATH_MAX && cp437_from_utf8(path, typed)) return typed;
    return "/proc/self/fd/" + std::to_string(stage.handle) + "/" + name;
}

int host_name_state(const host_stage& stage, const std::string& folder, const std::string& name,
                    const std::string& staged) {
    int handle = open_folder(stage, folder, false);
    if (handle < 0) {
        if (errno != ENOENT) return 3;
        // Missing: it is made when the files go in place, so its parent must let it.
        return faccessat(AT_FDCWD, stage.directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : 3;
    }
    int state = 0;
    struct stat info;
    if (faccessat(handle, ".", W_OK | X_OK, AT_EACCESS) != 0)
        state = 3;
    else if (fstatat(handle, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        state = holds_same_bytes(handle, name, stage.handle, staged) ? 1 : 2;
    close(handle);
    return state;
}

int host_place_staged(const host_stage& stage, const std::string& folder, const std::string& name,
                      const std::string& staged, bool& placed) {
    placed = false;
    int handle = open_folder(stage, folder, true);
    if (handle < 0) return errno == ELOOP ? ENOTDIR : errno;
    int error = rename_without_replacing(stage.handle, staged, handle, name);
    placed = error == 0;
    if (error == EEXIST && holds_same_bytes(handle, name, stage.handle, staged)) {
        unlinkat(stage.handle, staged.c_str(), 0);
        error = 0;
    }
    close(handle);
    return error;
}

void host_drop_staged(const host_stage& stage, const std::string& staged) {
    unlinkat(stage.handle, staged.c_str(), 0);
}

void host_close_staged(int handle) {
    if (handle >= 0) close(handle);
}

void host_unplace(const host_stage& stage, const std::string& folder, const std::string& name) {
    int handle = open_folder(stage, folder, false);
    if (handle < 0) return;
    unlinkat(handle, name.c_str(), 0);
    close(handle);
}

int host_put_output_in_place(const host_stage& stage, const std::string& staged,
                             const host_output_place& place) {
    int directory = open(place.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return errno;
    int error =
        host_calls.rename_at(stage.handle, staged.c_str(), directory, place.name.c_str(), 0) == 0
            ? 0
            : errno;
    close(directory);
    return error;
}

int host_put_in_place_failure_kind(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case EISDIR:
    case ENOTEMPTY: return 1;
    case ENOENT:
    case ENOTDIR: return 2;
    case ENOSPC:
    case EDQUOT: return 3;
    case EEXIST: return 4;
    default: return 0;
    }
}

// POSIX behind host_files.h, for every file service of the program: typed names
// made into system paths, opens with their creation rules, transfers with pread/pwrite,
// deletion by pattern, looks at names and links, the one resolver of paths, the
// directories a run makes and the renames that put files in place. Every system call
// that can fail goes through host_calls (umask and geteuid cannot); errno becomes a
// host code through one table (errno_rows). The system's types stay in here.
#include "runtime/files/host_files_posix.h"
#include "runtime/charset/code_page.h"
#include "runtime/files/host_files.h"
#include "runtime/files/open_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(os_longest_path == PATH_MAX);
static_assert(os_current_directory != AT_FDCWD && os_current_directory != no_os_handle);

const host_file_calls system_file_calls = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::pread,
    ::pwrite,
    ::fallocate,
    ::ftruncate,
    ::fstat,
    [](const char* path, struct stat* info) { return ::stat(path, info); },
    ::close,
    ::unlink,
    ::opendir,
    ::readdir,
    ::closedir,
    [] { return ::getcwd(nullptr, 0); },
    [](const char* path) { return ::realpath(path, nullptr); },
    ::free,
    [](int handle) {
        int flags = ::fcntl(handle, F_GETFL);
        return flags < 0 ? flags : ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
    },
    ::mkstemp,
    ::renameat2,
    ::linkat,
    ::mkdirat,
    [](int directory, const char* name, int flags, mode_t mode) {
        return ::openat(directory, name, flags, mode);
    },
    ::fstatat,
    ::unlinkat,
    ::faccessat,
    ::readlink,
    ::fchmod,
    ::fchown,
    ::mkdtemp,
    ::flock,
    [](int handle, void* buffer, size_t size) {
        return static_cast<ssize_t>(::syscall(SYS_getdents64, handle, buffer, size));
    },
    ::copy_file_range,
};

host_file_calls host_calls = system_file_calls;

namespace {
// An interrupted call is simply made again. Never used for close (see os_close).
template <typename Call>
auto retry_interrupted(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// The one translation of errno: each row gives what the error means after an open
// (or a deletion), after a transfer, and whether it says that the file system cannot
// reserve space at all. An errno of no row is host_other_failure after an open, a
// fault after a transfer, and a refusal (no room, most likely) after a reservation.
struct errno_row {
    int error;
    int32_t after_open;
    int32_t after_transfer;
    bool cannot_reserve;
};
constexpr errno_row errno_rows[] = {
    {ENOENT, host_not_found, host_io_fault, false},
    {ENOTDIR, host_path_not_found, host_io_fault, false},
    {EACCES, host_access_denied, host_access_denied, false},
    {EPERM, host_access_denied, host_access_denied, false},
    {EAGAIN, host_other_failure, host_access_denied, false}, // a mandatory lock in the way
    {EROFS, host_access_denied, host_io_fault, false},
    {ETXTBSY, host_access_denied, host_io_fault, false},
    {EISDIR, host_access_denied, host_io_fault, false},
    {EBUSY, host_access_denied, host_io_fault, false},
    {EMFILE, host_io_fault, host_io_fault, false},
    {ENFILE, host_io_fault, host_io_fault, false},
    {EIO, host_io_fault, host_io_fault, false},
    {ENXIO, host_device_unavailable, host_io_fault, false},
    {ENODEV, host_device_unavailable, host_io_fault, true},
    {ENOMEDIUM, host_device_unavailable, host_io_fault, false},
    {ENOSPC, host_disk_full, host_disk_full, false},
    {EDQUOT, host_disk_full, host_disk_full, false},
    {EOPNOTSUPP, host_other_failure, host_io_fault, true},
    {ENOSYS, host_other_failure, host_io_fault, true},
    {EINVAL, host_other_failure, host_io_fault, true},
    {ESPIPE, host_other_failure, host_io_fault, true},
    {EEXIST, host_name_taken, host_io_fault, false},
    {ENOTEMPTY, host_directory_not_empty, host_io_fault, false},
};
constexpr errno_row unlisted_errno = {0, host_other_failure, host_io_fault, false};

// The errno behind the latest translation on this thread, for os_error_words. A plain
// store, so that a translation stays safe inside a signal handler.
thread_local int last_error = 0;

const errno_row& errno_row_of(int error) {
    last_error = error;
    for (const errno_row& row : errno_rows)
        if (row.error == error) return row;
    return unlisted_errno;
}

// After a call on a name that is not a path from here (a name in a directory held
// open), or one whose missing part does not matter: the row as it stands.
int32_t code_from_errno(int error) {
    return errno_row_of(error).after_open;
}

// A missing file, or a missing directory on the way to it.
int32_t missing_code(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) return host_not_found;
    std::string parent = cut == 0 ? "/" : path.substr(0, cut);
    struct stat info;
    if (host_calls.stat_path(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return host_path_not_found;
    return host_not_found;
}

// After an open or a deletion of `path`; a missing file is told from a missing
// directory on the way to it.
int32_t open_code_from_errno(int error, const std::string& path) {
    int32_t code = errno_row_of(error).after_open;
    return code == host_not_found ? missing_code(path) : code;
}

int32_t transfer_code_from_errno(int error) {
    return errno_row_of(error).after_transfer;
}

int access_flags(int32_t access) {
    if ((access & access_read) && (access & access_write)) return O_RDWR;
    return (access & access_write) ? O_WRONLY : O_RDONLY;
}

int open_handle(const std::string& path, int flags) {
    return retry_interrupted(
        [&] { return host_calls.open(path.c_str(), flags | O_CLOEXEC, 0666); });
}

// Empties a file that is not empty by opening it again with truncation, so that an
// empty file is left untouched. Only a writer may truncate.
int32_t truncate_if_not_empty(const std::string& path, int32_t access, os_handle* handle) {
    int64_t size = os_size(*handle);
    if (size == 0) return host_ok;
    os_close(*handle);
    *handle = no_os_handle;
    if (!(access & access_write)) return host_access_denied;
    int reopened = open_handle(path, access_flags(access) | O_TRUNC);
    if (reopened < 0) return open_code_from_errno(errno, path);
    *handle = reopened;
    return host_ok;
}

// Whether `path` is the file behind one of the `held` handles.
bool is_held(const std::string& path, const std::vector<os_handle>& held) {
    struct stat target, open_file;
    if (host_calls.stat_path(path.c_str(), &target) != 0) return false;
    for (os_handle handle : held)
        if (host_calls.stat_handle(handle, &open_file) == 0 && open_file.st_dev == target.st_dev &&
            open_file.st_ino == target.st_ino)
            return true;
    return false;
}

size_t next_character(std::string_view text, size_t at) {
    ++at;
    while (at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// * matches any run of characters, ? one character (a whole UTF-8 sequence); every
// other byte matches itself. Backtracks only to the latest *, so it is never slow.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = next_character(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = resume = next_character(name, resume);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The names in `directory` that match `pattern`, read in full before anything is
// deleted, since a directory being changed may list an entry twice.
std::vector<std::string> matching_names(const std::string& directory, std::string_view pattern) {
    std::vector<std::string> names;
    DIR* dir = host_calls.open_directory(directory.empty() ? "." : directory.c_str());
    if (!dir) return names;
    while (dirent* entry = host_calls.read_directory(dir))
        if (wildcard_match(pattern, entry->d_name)) names.emplace_back(entry->d_name);
    host_calls.close_directory(dir);
    return names;
}

// Whether `path` exists and is something other than a regular file.
bool names_a_non_file(const std::string& path) {
    struct stat info;
    return host_calls.stat_path(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool is_directory(const std::string& path) {
    struct stat info;
    return host_calls.stat_path(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

std::string os_path(std::string_view typed) {
    std::string bytes(typed);
    std::replace(bytes.begin(), bytes.end(), '\\', '/');
    return utf8_from_cp437(bytes);
}

int32_t os_open(const std::string& path, int32_t access, int32_t disposition, os_handle* handle) {
    // Only regular files are files here. A directory would hand out endless read
    // errors, a device such as /dev/zero endless bytes, and a FIFO or a socket would
    // block or refuse: each is refused the way an open for writing refuses a directory.
    if (names_a_non_file(path)) return host_access_denied;
    int flags = access_flags(access) | (disposition == open_existing ? 0 : O_CREAT);
    // Non-blocking, so that a FIFO put in place after the look above cannot hold the
    // open until some writer appears; the check below then refuses it.
    int opened = open_handle(path, flags | O_NONBLOCK);
    if (opened < 0) return open_code_from_errno(errno, path);
    struct stat info;
    if (host_calls.stat_handle(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        os_close(opened);
        return host_access_denied;
    }
    host_calls.set_blocking(opened);
    *handle = opened;
    if (disposition == create_or_truncate) return truncate_if_not_empty(path, access, handle);
    return host_ok;
}

int32_t os_read(os_handle handle, int64_t offset, void* buffer, int64_t count, int64_t* moved) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        size_t piece = static_cast<size_t>(std::min<int64_t>(count - done, INT32_MAX));
        ssize_t got = retry_interrupted(
            [&] { return host_calls.pread(handle, bytes + done, piece, offset + done); });
        if (got < 0) {
            *moved = done;
            return transfer_code_from_errno(errno);
        }
        if (got == 0) break; // the end of the file
        done += got;
    }
    *moved = done;
    return host_ok;
}

int32_t os_write(os_handle handle, int64_t offset, const void* bytes, int64_t count,
                 int64_t* moved) {
    auto* from = static_cast<const uint8_t*>(bytes);
    int64_t done = 0;
    while (done < count) {
        size_t piece = static_cast<size_t>(std::min<int64_t>(count - done, INT32_MAX));
        ssize_t put = retry_interrupted(
            [&] { return host_calls.pwrite(handle, from + done, piece, offset + done); });
        if (put < 0) {
            *moved = done;
            return transfer_code_from_errno(errno);
        }
        if (put == 0) break; // nothing more goes in: a short write
        done += put;
    }
    *moved = done;
    return host_ok;
}

int32_t os_copy(os_handle from, int64_t from_offset, os_handle to, int64_t to_offset, int64_t count,
                int64_t* moved) {
    int64_t done = 0;
    // Inside the system while it can; across file systems that it cannot copy between
    // (or where it has no such call), through a buffer, read and written in pieces.
    bool inside = true;
    std::vector<uint8_t> piece_bytes;
    while (done < count) {
        size_t piece = static_cast<size_t>(std::min<int64_t>(count - done, 1 << 20));
        ssize_t put = 0;
        if (inside) {
            off_t read_at = from_offset + done, write_at = to_offset + done;
            put = retry_interrupted(
                [&] { return host_calls.copy_range(from, &read_at, to, &write_at, piece, 0); });
            if (put < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                inside = false;
                continue;
            }
        } else {
            piece_bytes.resize(piece);
            int64_t got = 0;
            int32_t code = os_read(from, from_offset + done, piece_bytes.data(),
                                   static_cast<int64_t>(piece), &got);
            if (code != host_ok) {
                *moved = done;
                return code;
            }
            if (got == 0) break;
            int64_t written = 0;
            code = os_write(to, to_offset + done, piece_bytes.data(), got, &written);
            done += written;
            if (code != host_ok || written < got) {
                *moved = done;
                return code;
            }
            continue;
        }
        if (put < 0) {
            *moved = done;
            return transfer_code_from_errno(errno);
        }
        if (put == 0) break; // the source ended, or nothing more goes in
        done += put;
    }
    *moved = done;
    return host_ok;
}

int32_t os_cut(os_handle handle, int64_t size) {
    if (retry_interrupted([&] { return host_calls.ftruncate(handle, size); }) != 0)
        return transfer_code_from_errno(errno);
    return host_ok;
}

reserve_result os_reserve(os_handle handle, int64_t offset, int64_t length) {
    int result = retry_interrupted(
        [&] { return host_calls.fallocate(handle, FALLOC_FL_KEEP_SIZE, offset, length); });
    if (result == 0) return reserve_result::done;
    // ENOSPC, EDQUOT, EFBIG, EIO ... refuse this reservation; others rule out any.
    return errno_row_of(errno).cannot_reserve ? reserve_result::unsupported
                                              : reserve_result::refused;
}

void os_give_back(os_handle handle) {
    // Cutting a file to its own size frees the blocks past its end, reserved ones
    // included, on ext4 and tmpfs alike; a hole punched past the end would not on ext4.
    int64_t size = os_size(handle);
    if (size >= 0) retry_interrupted([&] { return host_calls.ftruncate(handle, size); });
}

int64_t os_size(os_handle handle) {
    struct stat info;
    if (retry_interrupted([&] { return host_calls.stat_handle(handle, &info); }) != 0)
        return host_not_allowed;
    return info.st_size;
}

void os_close(os_handle handle) {
    // Not retried on EINTR: Linux has released the descriptor even then, and a retry
    // could close a file that another thread has just opened under the same number.
    host_calls.close(handle);
}

int32_t os_open_scratch(os_handle* handle) {
    // The current directory first: /tmp is often memory itself, which scratch space on
    // disk is meant to spare.
    for (const char* directory : {".", "/tmp"}) {
        int opened = retry_interrupted(
            [&] { return host_calls.open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
        if (opened >= 0) {
            *handle = opened;
            return host_ok;
        }
    }
    // A file system without unnamed files: a named one, whose name goes at once.
    char name[] = "/tmp/quillform-scratch-XXXXXX";
    int opened = host_calls.make_temporary(name);
    if (opened < 0) return open_code_from_errno(errno, name);
    host_calls.unlink(name);
    *handle = opened;
    return host_ok;
}

int32_t os_delete_matching(const std::string& pattern, const std::vector<os_handle>& held) {
    size_t cut = pattern.rfind('/');
    std::string prefix = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    bool deleted = false;
    for (const std::string& name :
         matching_names(prefix, std::string_view(pattern).substr(prefix.size()))) {
        std::string path = prefix + name; // the prefix as written
        if (is_directory(path)) continue;
        // An open file cannot be deleted, as on systems whose opens deny deletion:
        // otherwise what is written to the channel afterwards would silently vanish.
        if (is_held(path, held)) return host_access_denied;
        if (retry_interrupted([&] { return host_calls.unlink(path.c_str()); }) != 0)
            return open_code_from_errno(errno, path);
        deleted = true;
    }
    return deleted ? host_ok : host_not_found;
}

std::string os_lexically_normal(const std::string& absolute) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= absolute.size();) {
        size_t slash = std::min(absolute.find('/', start), absolute.size());
        std::string part = absolute.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string normal;
    for (const std::string& part : parts) normal += "/" + part;
    return normal.empty() ? "/" : normal;
}

namespace {
std::string real_path_of(const std::string& path) {
    char* real = host_calls.real_path(path.c_str());
    std::string text = real ? std::string(real) : std::string();
    host_calls.free_result(real);
    return text;
}
} // namespace

std::string os_resolved_path(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char* here = host_calls.current_directory();
        if (!here) return path;
        absolute = std::string(here) + "/" + path;
        host_calls.free_result(here);
    }
    // The longest part that exists is resolved as the system resolves it (a ".." after
    // a link leads out of the link's target, as an open there would go); the rest, a
    // name not made yet or beyond what realpath can reach, by its text.
    std::string rest;
    for (std::string head = absolute;;) {
        std::string real = real_path_of(head);
        if (!real.empty()) return os_lexically_normal(real + rest);
        size_t cut = head.rfind('/');
        if (head == "/" || cut == std::string::npos) return os_lexically_normal(absolute);
        rest = head.substr(cut) + rest;
        head = cut == 0 ? "/" : head.substr(0, cut);
    }
}

bool os_same_file(const std::string& first, const std::string& second) {
    struct stat a, b;
    bool first_exists = host_calls.stat_path(first.c_str(), &a) == 0;
    bool second_exists = host_calls.stat_path(second.c_str(), &b) == 0;
    if (first_exists && second_exists) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (first_exists != second_exists) return false;
    return os_resolved_path(first) == os_resolved_path(second);
}

bool os_identity(os_handle handle, os_file_identity* identity) {
    struct stat info;
    if (retry_interrupted([&] { return host_calls.stat_handle(handle, &info); }) != 0) return false;
    *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return true;
}

// ---- Names: what they are, links

namespace {
int at_of(os_handle directory) {
    return directory == os_current_directory ? AT_FDCWD : directory;
}

os_entry entry_of(const struct stat& info) {
    os_entry entry;
    entry.kind = S_ISREG(info.st_mode)   ? os_kind::regular
                 : S_ISDIR(info.st_mode) ? os_kind::directory
                 : S_ISLNK(info.st_mode) ? os_kind::link
                                         : os_kind::other;
    entry.size = static_cast<int64_t>(info.st_size);
    entry.users_own = info.st_uid == geteuid();
    return entry;
}
} // namespace

int32_t os_look(os_handle directory, const std::string& name, bool follow, os_entry* entry) {
    struct stat info;
    // A look from here that follows links is the plain stat that the opens make too.
    int result = directory == os_current_directory && follow
                     ? host_calls.stat_path(name.c_str(), &info)
                     : host_calls.stat_at(at_of(directory), name.c_str(), &info,
                                          follow ? 0 : AT_SYMLINK_NOFOLLOW);
    if (result != 0) return code_from_errno(errno);
    *entry = entry_of(info);
    return host_ok;
}

bool os_link_target(const std::string& path, std::string& target) {
    std::vector<char> text(PATH_MAX + 1);
    ssize_t length = host_calls.read_link(path.c_str(), text.data(), text.size() - 1);
    if (length <= 0) return false; // not a link (EINVAL), or its text cannot be read
    target.assign(text.data(), static_cast<size_t>(length));
    return true;
}

bool os_may_create_in(os_handle directory, const std::string& name) {
    // The effective user's right, as a file created there would be checked.
    return host_calls.access_at(at_of(directory), name.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool os_may_run(const std::string& path) {
    return host_calls.access_at(AT_FDCWD, path.c_str(), X_OK, 0) == 0;
}

std::string os_path_through_handle(os_handle directory, const std::string& name) {
    return "/proc/self/fd/" + std::to_string(directory) + "/" + name;
}

// ---- Directories, and files put in place

int32_t os_open_directory(os_handle directory, const std::string& name, bool follow,
                          os_handle* handle) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    int opened = retry_interrupted(
        [&] { return host_calls.open_at(at_of(directory), name.c_str(), flags, 0); });
    // Without following, a link in the directory's place is what O_NOFOLLOW refuses
    // with ELOOP: not a directory, as far as the caller is concerned.
    if (opened < 0) return code_from_errno(!follow && errno == ELOOP ? ENOTDIR : errno);
    *handle = opened;
    return host_ok;
}

int32_t os_open_entry(os_handle directory, const std::string& name, os_handle* handle) {
    // Non-blocking, so that a FIFO in the file's place cannot hold the open.
    int opened = retry_interrupted([&] {
        return host_calls.open_at(at_of(directory), name.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    });
    if (opened < 0) return code_from_errno(errno == ELOOP ? EACCES : errno);
    struct stat info;
    if (host_calls.stat_handle(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        os_close(opened);
        return host_access_denied;
    }
    host_calls.set_blocking(opened);
    *handle = opened;
    return host_ok;
}

int32_t os_make_directory(os_handle directory, const std::string& name) {
    if (host_calls.make_directory_at(at_of(directory), name.c_str(), 0777) != 0)
        return code_from_errno(errno);
    return host_ok;
}

namespace {
// The permissions a new file gets here: 0666 less the process's mask.
mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
} // namespace

int32_t os_create_entry(os_handle directory, const std::string& name, const std::string& like,
                        os_handle* handle) {
    int created = retry_interrupted([&] {
        return host_calls.open_at(at_of(directory), name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (created < 0) return code_from_errno(errno);
    struct stat info;
    if (!like.empty() && host_calls.stat_path(like.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // The owner first: a change of owner may clear the set-id bits of the mode.
        if (geteuid() == 0) host_calls.change_owner(created, info.st_uid, info.st_gid);
        host_calls.change_mode(created, info.st_mode & 07777);
    } else {
        host_calls.change_mode(created, new_file_mode());
    }
    *handle = created;
    return host_ok;
}

int32_t os_rename(os_handle from_directory, const std::string& from, os_handle to_directory,
                  const std::string& to, bool replace) {
    int from_at = at_of(from_directory), to_at = at_of(to_directory);
    if (host_calls.rename_at(from_at, from.c_str(), to_at, to.c_str(),
                             replace ? 0 : RENAME_NOREPLACE) == 0)
        return host_ok;
    if (replace || (errno != EINVAL && errno != ENOSYS)) return code_from_errno(errno);
    // A file system that cannot rename without replacing: a link cannot replace
    // either, so the file is linked under its new name and its old name removed.
    if (host_calls.link_at(from_at, from.c_str(), to_at, to.c_str(), 0) != 0)
        return code_from_errno(errno);
    host_calls.unlink_at(from_at, from.c_str(), 0);
    return host_ok;
}

int32_t os_remove(os_handle directory, const std::string& name) {
    if (host_calls.unlink_at(at_of(directory), name.c_str(), 0) != 0) return code_from_errno(errno);
    return host_ok;
}

int32_t os_remove_directory(os_handle directory, const std::string& name) {
    if (host_calls.unlink_at(at_of(directory), name.c_str(), AT_REMOVEDIR) != 0)
        return code_from_errno(errno == EEXIST ? ENOTEMPTY : errno);
    return host_ok;
}

namespace {
// Hands each name of the directory held open to `visit`, "." and ".." left out; the
// entries are read with getdents64 into a buffer of the stack, which a signal handler
// may do. False when the directory cannot be read.
template <typename Visit>
bool for_each_entry(int directory, Visit visit) {
    alignas(8) char buffer[4096];
    ssize_t got;
    while ((got = host_calls.read_entries(directory, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1),
            // name.
            unsigned short length;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            const char* name = buffer + at + 19;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) visit(name);
            at += length;
        }
    }
    return got == 0;
}
} // namespace

int32_t os_list_directory(os_handle directory, std::vector<std::string>& names) {
    names.clear();
    if (!for_each_entry(directory, [&](const char* name) { names.emplace_back(name); }))
        return code_from_errno(errno);
    return host_ok;
}

int32_t os_make_private_directory(std::string& path_template) {
    if (!host_calls.make_temporary_directory(path_template.data())) return code_from_errno(errno);
    return host_ok;
}

bool os_try_lock(os_handle handle) {
    return host_calls.lock(handle, LOCK_EX | LOCK_NB) == 0;
}

std::string os_error_words() {
    return std::strerror(last_error);
}

// ---- Safe inside a signal handler

int32_t os_remove_path(const char* path) {
    return host_calls.unlink(path) == 0 ? host_ok : code_from_errno(errno);
}

int32_t os_remove_empty_directory(const char* path) {
    if (host_calls.unlink_at(AT_FDCWD, path, AT_REMOVEDIR) == 0) return host_ok;
    return code_from_errno(errno == EEXIST ? ENOTEMPTY : errno);
}

void os_remove_directory_with_files(const char* path) {
    int directory =
        host_calls.open_at(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (directory >= 0) {
        for_each_entry(directory,
                       [&](const char* name) { host_calls.unlink_at(directory, name, 0); });
        os_close(directory);
    }
    host_calls.unlink_at(AT_FDCWD, path, AT_REMOVEDIR);
}

// POSIX side of the host file layer: typed names made into system paths, opens with
// their creation rules, transfers with pread/pwrite, and deletion by pattern. Every
// system call goes through host_calls; errno becomes a host code through one table
// (errno_rows). The system's types stay in here.
#include "runtime/files/host_file_posix.h"
#include "runtime/charset/code_page.h"
#include "runtime/files/host_file.h"
#include "runtime/files/host_file_os.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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
};
constexpr errno_row unlisted_errno = {0, host_other_failure, host_io_fault, false};

const errno_row& errno_row_of(int error) {
    for (const errno_row& row : errno_rows)
        if (row.error == error) return row;
    return unlisted_errno;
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

namespace {
// The path made absolute, "." and ".." resolved by their text, then the longest
// existing directory part replaced by its real path.
std::string resolved_path(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char* here = host_calls.current_directory();
        absolute = std::string(here ? here : "") + "/" + path;
        host_calls.free_result(here);
    }
    std::string normal = host_lexically_normal(absolute);
    size_t cut = normal.rfind('/');
    std::string directory = normal.substr(0, cut), last = normal.substr(cut + 1);
    char* real = host_calls.real_path(directory.empty() ? "/" : directory.c_str());
    std::string resolved = real ? std::string(real) : directory;
    host_calls.free_result(real);
    if (!last.empty()) resolved += (resolved == "/" ? "" : "/") + last;
    return resolved;
}
} // namespace

std::string host_lexically_normal(const std::string& absolute) {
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

bool os_same_file(const std::string& first, const std::string& second) {
    struct stat a, b;
    bool first_exists = host_calls.stat_path(first.c_str(), &a) == 0;
    bool second_exists = host_calls.stat_path(second.c_str(), &b) == 0;
    if (first_exists && second_exists) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (first_exists != second_exists) return false;
    return resolved_path(first) == resolved_path(second);
}

bool os_identity(os_handle handle, os_file_identity* identity) {
    struct stat info;
    if (retry_interrupted([&] { return host_calls.stat_handle(handle, &info); }) != 0) return false;
    *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return true;
}

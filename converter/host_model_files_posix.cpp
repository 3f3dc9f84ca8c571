// The model's neighbouring files on POSIX systems. Reads open without blocking and
// accept only regular files, so a library or an image that names a directory, a
// device or a FIFO is refused at once instead of hanging or reading for ever.
#include "converter/host_model_files.h"
#include "runtime/files/host_file.h"
#include "runtime/files/host_file_posix.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Bounds what a file without line ends can pile up in memory. The bytes of a line past this length
// are dropped, not carried over into the next line.
constexpr size_t longest_line = 64 * 1024;
constexpr size_t block = 64 * 1024;

// A regular file opened for reading, or -1. The calls go through the file layer's
// table, so that a test can make them fail.
int open_regular(const std::string& path) {
    int handle = host_calls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (handle < 0) return -1;
    struct stat info;
    if (host_calls.stat_handle(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        host_calls.close(handle);
        return -1;
    }
    return handle;
}

// The next bytes of a file read from its start: `offset` moves on by what came.
// Retried when a signal interrupts it.
ssize_t read_some(int handle, char* buffer, size_t count, off_t& offset) {
    ssize_t got;
    do {
        got = host_calls.pread(handle, buffer, count, offset);
    } while (got < 0 && errno == EINTR);
    if (got > 0) offset += got;
    return got;
}

// Cuts a stream of blocks into lines wherever the block borders fall: the unfinished line and a CR
// just seen carry over from one take to the next. Text after the last line end stays in line, and
// the caller has to deliver it.
struct line_splitter {
    const std::function<void(std::string_view)>& deliver;
    std::string line;
    bool after_cr = false;

    void take(std::string_view bytes) {
        for (char c : bytes) {
            // "a\r\nb" delivers "a" at the CR and skips the LF, even when the LF opens the next
            // block. In "\n\n" each LF still delivers an empty line.
            if (c == '\n' && after_cr) {
                after_cr = false;
                continue;
            }
            after_cr = c == '\r';
            if (c == '\n' || c == '\r') {
                deliver(line);
                line.clear();
            } else if (line.size() < longest_line) {
                line += c;
            }
        }
    }
};

std::string current_directory() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) return buffer.data();
        // ERANGE means the path did not fit, so the buffer doubles. Any other error, or a failure
        // with more than 1 MiB, gives up.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return "";
        buffer.resize(buffer.size() * 2);
    }
}

// Empty when the path does not exist or cannot be followed. Given a null buffer, realpath
// allocates its answer, which has to be freed here.
std::string real_path_of(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string text = real;
    std::free(real);
    return text;
}
} // namespace

bool host_read_lines(const std::string& path, int64_t limit,
                     const std::function<void(std::string_view)>& line) {
    int handle = open_regular(path);
    if (handle < 0) return false;
    struct stat info;
    if (host_calls.stat_handle(handle, &info) != 0 || info.st_size > limit) {
        host_calls.close(handle);
        return false;
    }
    line_splitter splitter{line, {}, false};
    std::vector<char> buffer(block);
    ssize_t got;
    off_t total = 0;
    while ((got = read_some(handle, buffer.data(), buffer.size(), total)) > 0) {
        if (total > limit) break; // a size that told less than the truth
        splitter.take({buffer.data(), static_cast<size_t>(got)});
    }
    host_calls.close(handle);
    if (got < 0 || total > limit) return false;
    if (!splitter.line.empty()) line(splitter.line);
    return true;
}

bool host_is_readable_file(const std::string& path) {
    int handle = open_regular(path);
    if (handle < 0) return false;
    host_calls.close(handle);
    return true;
}

whole_file host_read_whole(const std::string& path, int64_t limit, std::string& bytes,
                           bool head_only) {
    bytes.clear();
    int handle = open_regular(path);
    if (handle < 0) {
        struct stat info;
        return stat(path.c_str(), &info) != 0 && errno == ENOENT ? whole_file::missing
                                                                 : whole_file::unreadable;
    }
    std::vector<char> buffer(block);
    ssize_t got;
    off_t offset = 0;
    whole_file result = whole_file::read;
    while ((got = read_some(handle, buffer.data(), buffer.size(), offset)) > 0) {
        if (static_cast<int64_t>(bytes.size()) + got > limit) {
            if (head_only) bytes.append(buffer.data(), static_cast<size_t>(limit) - bytes.size());
            result = head_only ? whole_file::read : whole_file::too_large;
            break;
        }
        bytes.append(buffer.data(), static_cast<size_t>(got));
    }
    host_calls.close(handle);
    if (got < 0) result = whole_file::unreadable;
    if (result != whole_file::read) bytes.clear();
    return result;
}

file_copy host_copy_file(const std::string& path, int64_t limit, int handle) {
    int source = open_regular(path);
    if (source < 0) {
        struct stat info;
        return stat(path.c_str(), &info) != 0 && errno == ENOENT ? file_copy::missing
                                                                 : file_copy::unreadable;
    }
    struct stat info;
    file_copy result = file_copy::copied;
    if (host_calls.stat_handle(source, &info) != 0) result = file_copy::unreadable;
    if (result == file_copy::copied && info.st_size > limit) result = file_copy::too_large;
    std::vector<char> buffer(block);
    off_t offset = 0;
    while (result == file_copy::copied) {
        off_t at = offset;
        ssize_t got = read_some(source, buffer.data(), buffer.size(), offset);
        if (got < 0) result = file_copy::unreadable;
        if (got <= 0) break;
        // A size that told less than the truth.
        if (offset > limit) result = file_copy::too_large;
        for (ssize_t written = 0; result == file_copy::copied && written < got;) {
            ssize_t put = host_calls.pwrite(handle, buffer.data() + written,
                                            static_cast<size_t>(got - written), at + written);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) result = file_copy::unwritable;
            if (put > 0) written += put;
        }
    }
    host_calls.close(source);
    return result;
}

std::string host_resolved_path(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        std::string here = current_directory();
        if (here.empty()) return "";
        absolute = here + "/" + absolute;
    }
    absolute = host_lexically_normal(absolute);
    // Follow the longest part that exists through its links; the rest stays as it is.
    std::string rest;
    // For /a/b/c.png where only /a exists and links to /data, head shrinks to /a while rest grows
    // to /b/c.png, which gives /data/b/c.png.
    for (std::string head = absolute;;) {
        std::string real = real_path_of(head);
        if (!real.empty()) return host_lexically_normal(real + rest);
        size_t cut = head.rfind('/');
        if (cut == std::string::npos || head == "/") return absolute;
        rest = head.substr(cut) + rest;
        head = cut == 0 ? "/" : head.substr(0, cut);
    }
}

int64_t host_file_size(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

void host_close_handle(int handle) {
    if (handle >= 0) close(handle);
}

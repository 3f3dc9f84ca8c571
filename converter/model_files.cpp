// The model's neighbouring files, read through the host edge for files: a library
// line by line, an image whole or its head, a name looked at. The opens take regular
// files only and never block, so a library or an image that names a directory, a
// device or a FIFO is refused at once instead of hanging or reading for ever.
#include "converter/model_files.h"

#include "runtime/files/host_files.h"
#include "runtime/files/open_files.h"

#include <vector>

namespace {
constexpr size_t longest_line = 64 * 1024;
constexpr int64_t block = 64 * 1024;

// A regular file opened for reading, or no_os_handle.
os_handle open_regular(const std::string& path) {
    os_handle handle = no_os_handle;
    if (os_open(path, access_read, open_existing, &handle) != host_ok) return no_os_handle;
    return handle;
}

// The next bytes of a file read from its start: `offset` moves on by what came. The
// count of bytes, 0 at the end, or -1 when the read failed.
int64_t read_some(os_handle handle, char* buffer, int64_t count, int64_t& offset) {
    int64_t got = 0;
    if (os_read(handle, offset, buffer, count, &got) != host_ok) return -1;
    offset += got;
    return got;
}

// Whether nothing has the name `path`, a link that leads nowhere included: a file
// that cannot be opened is missing then, and unreadable otherwise.
bool is_missing(const std::string& path) {
    os_entry entry;
    return os_look(os_current_directory, path, true, &entry) == host_not_found;
}

struct line_splitter {
    const std::function<void(std::string_view)>& deliver;
    std::string line;
    bool after_cr = false;

    void take(std::string_view bytes) {
        for (char c : bytes) {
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
} // namespace

bool read_file_lines(const std::string& path, int64_t limit,
                     const std::function<void(std::string_view)>& line) {
    os_handle handle = open_regular(path);
    if (handle == no_os_handle) return false;
    int64_t size = os_size(handle);
    if (size < 0 || size > limit) {
        os_close(handle);
        return false;
    }
    line_splitter splitter{line, {}, false};
    std::vector<char> buffer(block);
    int64_t got, total = 0;
    while ((got = read_some(handle, buffer.data(), block, total)) > 0) {
        if (total > limit) break; // a size that told less than the truth
        splitter.take({buffer.data(), static_cast<size_t>(got)});
    }
    os_close(handle);
    if (got < 0 || total > limit) return false;
    if (!splitter.line.empty()) line(splitter.line);
    return true;
}

bool is_readable_file(const std::string& path) {
    os_handle handle = open_regular(path);
    if (handle == no_os_handle) return false;
    os_close(handle);
    return true;
}

whole_file read_whole_file(const std::string& path, int64_t limit, std::string& bytes,
                           bool head_only) {
    bytes.clear();
    os_handle handle = open_regular(path);
    if (handle == no_os_handle)
        return is_missing(path) ? whole_file::missing : whole_file::unreadable;
    std::vector<char> buffer(block);
    int64_t got, offset = 0;
    whole_file result = whole_file::read;
    while ((got = read_some(handle, buffer.data(), block, offset)) > 0) {
        if (static_cast<int64_t>(bytes.size()) + got > limit) {
            if (head_only) bytes.append(buffer.data(), static_cast<size_t>(limit) - bytes.size());
            result = head_only ? whole_file::read : whole_file::too_large;
            break;
        }
        bytes.append(buffer.data(), static_cast<size_t>(got));
    }
    os_close(handle);
    if (got < 0) result = whole_file::unreadable;
    if (result != whole_file::read) bytes.clear();
    return result;
}

file_copy copy_file_into(const std::string& path, int64_t limit, int handle) {
    os_handle source = open_regular(path);
    if (source == no_os_handle)
        return is_missing(path) ? file_copy::missing : file_copy::unreadable;
    int64_t size = os_size(source);
    file_copy result = size < 0       ? file_copy::unreadable
                       : size > limit ? file_copy::too_large
                                      : file_copy::copied;
    std::vector<char> buffer(block);
    int64_t offset = 0;
    while (result == file_copy::copied) {
        int64_t at = offset, moved = 0;
        int64_t got = read_some(source, buffer.data(), block, offset);
        if (got < 0) result = file_copy::unreadable;
        if (got <= 0) break;
        // A size that told less than the truth.
        if (offset > limit) result = file_copy::too_large;
        if (result == file_copy::copied &&
            (os_write(handle, at, buffer.data(), got, &moved) != host_ok || moved < got))
            result = file_copy::unwritable;
    }
    os_close(source);
    return result;
}

int64_t file_size_at(const std::string& path) {
    os_entry entry;
    return os_look(os_current_directory, path, true, &entry) == host_ok ? entry.size : -1;
}

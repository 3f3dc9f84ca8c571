// POSIX implementation of host_staged_file.h: mkstemp beside the target, the target's
// mode and owner copied, rename(2) to put the file in place.
#include "runtime/program/host_staged_file.h"

#include "runtime/charset/code_page.h"
#include "runtime/files/host_file_os.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The permissions a new file gets here: 0666 less the process's mask.
mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The file a symbolic link leads to, however many links deep; `path` itself when it
// is no link (or a link that leads nowhere yet: the new file is made beside it).
std::string followed(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string target = real;
    std::free(real);
    return target;
}
} // namespace

host_staged_paths host_make_staged_file(std::string_view typed) {
    std::string target = followed(os_path(typed.substr(0, typed.find('\0'))));
    struct stat info;
    bool exists = stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) return {};
    size_t cut = target.rfind('/');
    std::string directory = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? target : target.substr(cut + 1);
    std::string temporary = directory + "." + name + ".XXXXXX";
    std::string typed_temporary;
    if (!cp437_from_utf8(temporary, typed_temporary)) return {};
    int handle = mkstemp(temporary.data());
    // The unique ending is letters and digits, which code page 437 spells as ASCII.
    typed_temporary.replace(typed_temporary.size() - 6, 6, temporary.substr(temporary.size() - 6));
    if (handle < 0) return {target, temporary, typed_temporary, false};
    if (exists) {
        // The owner first: a change of owner may clear the set-id bits of the mode.
        if (geteuid() == 0) (void)!fchown(handle, info.st_uid, info.st_gid);
        fchmod(handle, info.st_mode & 07777);
    } else {
        fchmod(handle, new_file_mode());
    }
    close(handle);
    return {target, temporary, typed_temporary, true};
}

int host_put_in_place(const std::string& temporary, const std::string& target) {
    return rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int host_put_in_place_failure_kind(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST: return 1;
    case ENOENT:
    case ENOTDIR: return 2;
    default: return 0;
    }
}

// The operating-system side of the host file layer in neutral terms: a handle, a
// file's identity, and the names, opens, transfers, reservations and deletions that
// host_file_posix.cpp makes of the system's calls. No system type shows here; the
// table of system calls that a test may patch is host_file_posix.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file the system holds open for the layer.
using os_handle = int;
constexpr os_handle no_os_handle = -1;

// Which file a handle reaches, as the system tells files apart.
struct os_file_identity {
    uint64_t device = 0;
    uint64_t file = 0;
    bool operator==(const os_file_identity&) const = default;
};

// The system's form of a typed name: "\" becomes "/", and the code page 437 bytes
// become UTF-8.
std::string os_path(std::string_view typed);

// Opens `path` with the access bits and the creation part of the disposition; on
// success stores the handle and returns 0, else a host code.
int32_t os_open(const std::string& path, int32_t access, int32_t disposition, os_handle* handle);

// Moves up to `count` bytes at `offset`; `moved` gets what did move. 0 also when the
// file ended early (moved < count), else a host code.
int32_t os_read(os_handle handle, int64_t offset, void* buffer, int64_t count, int64_t* moved);
int32_t os_write(os_handle handle, int64_t offset, const void* bytes, int64_t count,
                 int64_t* moved);

// What a reservation of space came to.
enum class reserve_result { done, refused, unsupported };

// Reserves the file's blocks over [offset, offset + length) without changing its
// size, so that later writes there cannot fail for lack of space. `refused` when the
// file system has no room (or failed); `unsupported` when it cannot reserve at all.
reserve_result os_reserve(os_handle handle, int64_t offset, int64_t length);

// Gives back the blocks reserved beyond the file's end; the size stays.
void os_give_back(os_handle handle);

// The file's size, or host_not_allowed.
int64_t os_size(os_handle handle);

void os_close(os_handle handle);

// Opens a new file without a name for reading and writing, the program's own scratch
// space: in the current directory, else in /tmp, else a named file in /tmp deleted
// at once. Stores the handle and returns 0, else a host code.
int32_t os_open_scratch(os_handle* handle);

// Deletes the files matching `pattern`, refusing any that is open through one of the
// `held` handles. Result as host_delete_matching.
int32_t os_delete_matching(const std::string& pattern, const std::vector<os_handle>& held);

// Whether two paths name the same file: the same identity when both exist; otherwise
// the same path once made absolute, with "." and ".." resolved and the existing
// directories followed through their links.
bool os_same_file(const std::string& first, const std::string& second);

// Which file a handle reaches. False when the system cannot tell.
bool os_identity(os_handle handle, os_file_identity* identity);

// The operating-system side of the host file layer (host_file_posix.cpp): names,
// opens, transfers and deletion, and the table of system calls they go through, which
// a test may patch to make a chosen call fail.
#pragma once
#include <cstdint>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

struct host_file_calls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*pread)(int handle, void* buffer, size_t count, off_t offset);
    ssize_t (*pwrite)(int handle, const void* bytes, size_t count, off_t offset);
    int (*fallocate)(int handle, int mode, off_t offset, off_t length);
    int (*ftruncate)(int handle, off_t length);
    int (*stat_handle)(int handle, struct stat* info);
    int (*stat_path)(const char* path, struct stat* info);
    int (*close)(int handle);
    int (*unlink)(const char* path);
    DIR* (*open_directory)(const char* path);
    dirent* (*read_directory)(DIR* directory);
    int (*close_directory)(DIR* directory);
    // Both return memory from malloc, or null; the caller frees it with free_result.
    char* (*current_directory)();
    char* (*real_path)(const char* path);
    void (*free_result)(void* memory);
    // Makes transfers on the handle wait again after an open with O_NONBLOCK.
    int (*set_blocking)(int handle);
    // Creates and opens a file named after the template's trailing XXXXXX (mkstemp).
    int (*make_temporary)(char* path_template);
};

// What the layer calls; the real system calls unless a test replaced some.
extern host_file_calls host_calls;
extern const host_file_calls system_file_calls;

// The system's form of a typed name: "\" becomes "/", and the code page 437 bytes
// become UTF-8.
std::string os_path(std::string_view typed);

// Opens `path` with the access bits and the creation part of the disposition; on
// success stores the handle and returns 0, else a host code.
int32_t os_open(const std::string& path, int32_t access, int32_t disposition, int* handle);

// Moves up to `count` bytes at `offset`; `moved` gets what did move. 0 also when the
// file ended early (moved < count), else a host code.
int32_t os_read(int handle, int64_t offset, void* buffer, int64_t count, int64_t* moved);
int32_t os_write(int handle, int64_t offset, const void* bytes, int64_t count, int64_t* moved);

// What a reservation of space came to.
enum class reserve_result { done, refused, unsupported };

// Reserves the file's blocks over [offset, offset + length) without changing its
// size, so that later writes there cannot fail for lack of space. `refused` when the
// file system has no room (or failed); `unsupported` when it cannot reserve at all.
reserve_result os_reserve(int handle, int64_t offset, int64_t length);

// Gives back the blocks reserved beyond the file's end; the size stays.
void os_give_back(int handle);

// The file's size, or host_not_allowed.
int64_t os_size(int handle);

void os_close(int handle);

// Opens a new file without a name for reading and writing, the program's own scratch
// space: in the current directory, else in /tmp, else a named file in /tmp deleted
// at once. Stores the handle and returns 0, else a host code.
int32_t os_open_scratch(int* handle);

// Deletes the files matching `pattern`, refusing any that is open through one of the
// `held` handles. Result as host_delete_matching.
int32_t os_delete_matching(const std::string& pattern, const std::vector<int>& held);

// Whether two paths name the same file: the same device and inode when both exist;
// otherwise the same path once made absolute, with "." and ".." resolved and the
// existing directories followed through their links.
bool os_same_file(const std::string& first, const std::string& second);

// Which file a handle reaches: its device and inode. False when the system cannot tell.
bool os_identity(int handle, dev_t* device, ino_t* inode);

// The system calls under host_files_posix.cpp, as a table: every file service of the
// program (the channels, the model's libraries and images, the run's stage, the work
// directory) makes its calls through it, so a test may patch an entry to make a
// chosen call fail with a chosen errno. Only host_files_posix.cpp, the host files of
// other services that hand descriptors on (the image helper's start), and the tests
// include this header.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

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
    // For the files that go in place beside the scene (runtime/program's stage).
    int (*rename_at)(int from_directory, const char* from, int to_directory, const char* to,
                     unsigned int flags); // renameat2
    int (*link_at)(int from_directory, const char* from, int to_directory, const char* to,
                   int flags);
    int (*make_directory_at)(int directory, const char* name, mode_t mode);
    // Names in a directory held open, and what they are (openat, fstatat, unlinkat,
    // faccessat, readlink).
    int (*open_at)(int directory, const char* name, int flags, mode_t mode);
    int (*stat_at)(int directory, const char* name, struct stat* info, int flags);
    int (*unlink_at)(int directory, const char* name, int flags);
    int (*access_at)(int directory, const char* name, int mode, int flags);
    ssize_t (*read_link)(const char* path, char* buffer, size_t size);
    // The permissions and owner of a file held open (fchmod, fchown).
    int (*change_mode)(int handle, mode_t mode);
    int (*change_owner)(int handle, uid_t owner, gid_t group);
    // A new directory named after the template's trailing XXXXXX (mkdtemp).
    char* (*make_temporary_directory)(char* path_template);
    // An advisory lock on a file held open (flock).
    int (*lock)(int handle, int operation);
    // The entries of a directory held open, as the system lays them out (getdents64):
    // safe inside a signal handler, unlike readdir.
    ssize_t (*read_entries)(int handle, void* buffer, size_t size);
    // Bytes of one file copied into another inside the system (copy_file_range).
    ssize_t (*copy_range)(int from, off_t* from_offset, int to, off_t* to_offset, size_t count,
                          unsigned int flags);
};

// What the layer calls; the real system calls unless a test replaced some.
extern host_file_calls host_calls;
extern const host_file_calls system_file_calls;

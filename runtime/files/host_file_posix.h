// The system calls under host_file_posix.cpp, as a table: the layer makes every call
// through it, so a test may patch an entry to make a chosen call fail with a chosen
// errno. Only the host files (this layer's, and those of the converter's own files
// beside the model) and the tests include this header.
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
};

// What the layer calls; the real system calls unless a test replaced some.
extern host_file_calls host_calls;
extern const host_file_calls system_file_calls;

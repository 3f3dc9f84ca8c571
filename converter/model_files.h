// The files around a model that the converter reads outside the file channels,
// through the host edge for files (runtime/files/host_files.h): its material
// libraries and their texture images (the converted ones are written by the image
// helper into the run's stage, runtime/program/staged_output.h, and so are the copies
// of gathered ones). Paths here are the system's own (UTF-8, "/" between
// directories); os_resolved_path resolves them. Nothing here reports a runtime error:
// a library or an image that cannot be had is told on the screen and the scene is
// written without it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Hands each line of the regular file at `path` to `line`, without its line end (LF,
// CR LF or CR). A line longer than 64 KiB is cut there. False when the path is not a
// regular file that can be opened and read to its end, or when it holds more than
// `limit` bytes: then nothing at all is handed over when its size says so at once,
// and the lines handed over before the limit was passed are to be forgotten when
// the size did not (a file of the system's own, such as /proc/self/pagemap, says 0).
bool read_file_lines(const std::string& path, int64_t limit,
                     const std::function<void(std::string_view)>& line);

// Whether `path` names a regular file that can be opened for reading.
bool is_readable_file(const std::string& path);

// What reading an image file came to.
enum class whole_file { read, missing, unreadable, too_large };

// The regular file at `path` into `bytes`: the whole of it, or too_large when it holds
// more than `limit` bytes. With `head_only`, only its first `limit` bytes (or fewer).
whole_file read_whole_file(const std::string& path, int64_t limit, std::string& bytes,
                           bool head_only = false);

// What copying an image file came to.
enum class file_copy { copied, missing, unreadable, too_large, unwritable };

// Copies the regular file at `path` into the open file `handle` (from the start of
// both), block by block: too_large, with what was copied to be dropped, when it holds
// more than `limit` bytes; unwritable when a write failed (a full disk, say).
file_copy copy_file_into(const std::string& path, int64_t limit, int handle);

// The size of the file at `path`, or -1.
int64_t file_size_at(const std::string& path);

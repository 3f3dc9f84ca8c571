// The host edge for files in neutral terms, for every file service of the program: the
// open files' opens, transfers, reservations and deletions; looks at names, links and
// the one resolver of paths; whole files read for the converter; and the directories
// the runs make (the work directory, the stage beside an output) with the renames that
// put files in place. Everything answers with 0 or a host code of open_files.h, from the
// one translation of the system's errors (host_files_posix.cpp, errno_rows). No system
// type shows here; the table of system calls that a test may patch is
// host_files_posix.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file or a directory the system holds open for the layer.
using os_handle = int;
constexpr os_handle no_os_handle = -1;

// Where a directory handle is asked for: names taken from the current directory.
constexpr os_handle os_current_directory = -2;

// The longest path the system takes, in bytes with its final NUL.
constexpr size_t os_longest_path = 4096;

// Which file a handle reaches, as the system tells files apart.
struct os_file_identity {
    uint64_t device = 0;
    uint64_t file = 0;
    bool operator==(const os_file_identity&) const = default;
};

// ---- The open files' operations (open_files.cpp)

// The system's form of a typed name: "\" becomes "/", and the code page 437 bytes
// become UTF-8.
std::string os_path(std::string_view typed);

// Opens `path` with the access bits and the creation part of the disposition; on
// success stores the handle and returns 0, else a host code. Only regular files open:
// anything else is host_access_denied.
int32_t os_open(const std::string& path, int32_t access, int32_t disposition, os_handle* handle);

// Moves up to `count` bytes at `offset`; `moved` gets what did move. 0 also when the
// file ended early (moved < count), else a host code.
int32_t os_read(os_handle handle, int64_t offset, void* buffer, int64_t count, int64_t* moved);
int32_t os_write(os_handle handle, int64_t offset, const void* bytes, int64_t count,
                 int64_t* moved);

// Copies `count` bytes of `from` at `from_offset` into `to` at `to_offset`; `moved`
// gets how many arrived. 0 also when the source ended early (moved < count), else the
// host code of the read or write that failed.
int32_t os_copy(os_handle from, int64_t from_offset, os_handle to, int64_t to_offset, int64_t count,
                int64_t* moved);

// Cuts (or stretches) the file to `size` bytes; 0 or a host code.
int32_t os_cut(os_handle handle, int64_t size);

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

// Closes a handle of any kind; never fails in a way a caller could act on.
void os_close(os_handle handle);

// Opens a new file without a name for reading and writing, the program's own scratch
// space: in the current directory, else in /tmp, else a named file in /tmp deleted
// at once. Stores the handle and returns 0, else a host code.
int32_t os_open_scratch(os_handle* handle);

// Deletes the files matching `pattern`, refusing any that is open through one of the
// `held` handles. Result as delete_matching_files.
int32_t os_delete_matching(const std::string& pattern, const std::vector<os_handle>& held);

// Whether two paths name the same file: the same identity when both exist; otherwise
// the same resolved path (os_resolved_path).
bool os_same_file(const std::string& first, const std::string& second);

// Which file a handle reaches. False when the system cannot tell.
bool os_identity(os_handle handle, os_file_identity* identity);

// ---- Names: what they are, links, and the one resolver

enum class os_kind { regular, directory, link, other };

// What a name is.
struct os_entry {
    os_kind kind = os_kind::other;
    int64_t size = 0;
    bool users_own = false; // it belongs to the user the process runs as
};

// What `name` is in `directory` (a handle, or os_current_directory), its last link
// followed when `follow`: 0, or the code of the failed look (host_not_found when
// nothing has the name, host_path_not_found when a directory on the way is not one).
int32_t os_look(os_handle directory, const std::string& name, bool follow, os_entry* entry);

// Where the symbolic link `path` leads, as its text says; false when `path` is no
// link or its text cannot be read.
bool os_link_target(const std::string& path, std::string& target);

// `path` made absolute against the current directory, as much of it as exists
// resolved as the system resolves it (its links followed, "." and ".." taken where
// they lead), and the rest by its text: the one resolver of the program's paths, for
// names compared, names that key what was read once, and directories that urls start
// from. A relative path stays as it is when the current directory cannot be had.
std::string os_resolved_path(const std::string& path);

// An absolute path with "." and ".." resolved by their text and repeated separators
// dropped, without asking the system: "/" for the root.
std::string os_lexically_normal(const std::string& absolute);

// Whether the process may make new entries in the directory `name` of `directory`, as
// the user it runs as (who may differ from the one who started it).
bool os_may_create_in(os_handle directory, const std::string& name);

// Whether the process may run the file `path` as a program.
bool os_may_run(const std::string& path);

// A path to the entry `name` of the directory held open that stays valid however long
// the directory's own path is (through the process's own table of its handles).
std::string os_path_through_handle(os_handle directory, const std::string& name);

// ---- Directories, and files put in place

// Opens the directory `name` of `directory` for the calls below; a link there is
// followed only when `follow`, else refused as host_path_not_found (not a directory).
int32_t os_open_directory(os_handle directory, const std::string& name, bool follow,
                          os_handle* handle);

// Opens the regular file `name` of `directory` for reading, never through a link there
// (which is refused as anything else but a regular file is: host_access_denied).
int32_t os_open_entry(os_handle directory, const std::string& name, os_handle* handle);

// Makes the directory `name` in `directory`; host_name_taken when the name is taken.
int32_t os_make_directory(os_handle directory, const std::string& name);

// Creates the new file `name` in `directory` for writing (host_name_taken when the
// name is taken, even by a link), with the permissions (and, for root, the owner) of
// the regular file at the path `like` when one is there, else those a new file gets.
int32_t os_create_entry(os_handle directory, const std::string& name, const std::string& like,
                        os_handle* handle);

// Renames `from` of `from_directory` to `to` of `to_directory`. With `replace` an
// entry of that name is replaced; without, never (host_name_taken), also on file
// systems that cannot rename so (the file is linked under its new name and unlinked).
int32_t os_rename(os_handle from_directory, const std::string& from, os_handle to_directory,
                  const std::string& to, bool replace);

// Removes the file, or the empty directory, `name` of `directory`.
int32_t os_remove(os_handle directory, const std::string& name);
int32_t os_remove_directory(os_handle directory, const std::string& name);

// The names in the directory held open, "." and ".." left out.
int32_t os_list_directory(os_handle directory, std::vector<std::string>& names);

// Makes a new directory that only the user can enter from `path_template`, whose
// trailing XXXXXX become a unique ending (written into it).
int32_t os_make_private_directory(std::string& path_template);

// Takes the exclusive lock of a file or directory held open, without waiting; false
// when another holder has it. A lock lasts as long as the handle.
bool os_try_lock(os_handle handle);

// The system's own words for the latest failure that this thread's calls translated,
// for messages that quote them ("Permission denied").
std::string os_error_words();

// ---- Safe inside a signal handler: no memory is asked for, and only calls that a
// handler may make are made.

// Removes the file at `path`.
int32_t os_remove_path(const char* path);

// Removes the directory at `path` when it is empty (host_directory_not_empty when it
// is not).
int32_t os_remove_empty_directory(const char* path);

// Removes the files in the directory at `path` (never through a link), then it.
void os_remove_directory_with_files(const char* path);

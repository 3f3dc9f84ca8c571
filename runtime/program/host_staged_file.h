// Host services for a file written under a temporary name and put in place whole:
// the temporary file beside the one it stands for, and the rename that puts it there.
#pragma once
#include <string>
#include <string_view>

// Where a file named `typed` (code page 437, as the file layer takes names) goes and
// what it is first written as, as system paths (UTF-8). `target` is the name's path,
// or the file a symbolic link there leads to, so that putting the file in place
// writes through the link as writing in place did; `temporary` is a new empty hidden
// file beside `target`, named after it with a unique ending, with the permissions
// and owner of `target` when it exists (else those a new file gets); `typed_temporary`
// is its name in code page 437, for the file layer. All empty when the name is
// something other than a regular file, or leads to a path that code page 437 cannot
// spell: such a file is not written aside. When the directory refuses the new file,
// `temporary` is still a name in it (no file), so that opening it fails the way
// creating a file there fails.
struct host_staged_paths {
    std::string target;
    std::string temporary;
    std::string typed_temporary;
    bool made = false; // the temporary file exists
};
host_staged_paths host_make_staged_file(std::string_view typed);

// Puts `temporary` in the place of `target`, at once. 0, or the system's error number.
int host_put_in_place(const std::string& temporary, const std::string& target);

// What a failed host_put_in_place means: "not allowed" (1), "a directory on the way is
// missing" (2), or any other failure (0).
int host_put_in_place_failure_kind(int error);

// Host services for an output written aside and put in place whole: where the output
// really goes (links followed, a dangling one too), the run's stage (a private
// directory beside it that holds the output and the files that go in place with it),
// and the renames that put them in place without replacing what is not theirs.
#pragma once
#include <string>
#include <string_view>

// Where an output file named `path` (a system path) goes: the file a symbolic link
// there leads to, however many links deep, a link that leads nowhere yet included
// (writing through it makes the file it names).
struct host_output_place {
    std::string directory;      // its directory, as the system can be given it
    std::string name;           // its last part
    std::string real_directory; // that directory absolute, its links resolved (for urls)
    bool exists = false;        // a file is there now
    bool regular = false;       // ... and it is a regular file
};
host_output_place host_output_place_of(const std::string& path);

// A run's stage: a new directory only the user can enter, beside the output, named
// ".quillform.PID.XXXXXX" and locked for the life of the process, so that one a run
// killed outright leaves is removed by a later run (the stages of runs that are gone
// are removed from that directory when a new one is made there).
struct host_stage {
    int handle = -1;       // the stage, held open
    std::string path;      // its path from the output's directory as given
    std::string directory; // the output's directory, as given
};

// Makes the stage beside `place`. False when the directory refuses it; `error` is
// then the system's error number.
bool host_make_stage(const host_output_place& place, host_stage& stage, int& error);

// Creates the file `name` in the stage for writing, with the permissions (and, for
// root, the owner) of the existing file `like` when there is one, else those a new
// file gets. Its descriptor, or -1.
int host_create_staged(const host_stage& stage, const std::string& name,
                       const host_output_place* like);

// A name of the stage's file that the file layer can open: its path when code page
// 437 spells it (in `typed`, as code page 437) and the system takes its length, else
// its path through the process's own descriptor of the stage.
std::string host_staged_typed_path(const host_stage& stage, const std::string& name);

// Whether `name` is free in the folder `folder` of the output's directory for the
// staged file `staged`: 0 when no entry has that name, 1 when a regular file there
// holds exactly the staged file's bytes, 2 when something else has it; 3 when the
// folder is something other than a directory that can be written, or cannot be made.
int host_name_state(const host_stage& stage, const std::string& folder, const std::string& name,
                    const std::string& staged);

// Puts the staged file `staged` in place as `name` in the folder `folder` of the
// output's directory (made when missing, never followed through a link), never
// replacing an entry there: an entry of that name that holds the same bytes is kept
// and the staged file dropped (`placed` false). 0, or the system's error number
// (EEXIST when another file has the name).
int host_place_staged(const host_stage& stage, const std::string& folder, const std::string& name,
                      const std::string& staged, bool& placed);

// Removes the staged file `staged`.
void host_drop_staged(const host_stage& stage, const std::string& staged);

// Closes a descriptor that host_create_staged gave.
void host_close_staged(int handle);

// Takes back a file that host_place_staged put in place (a later step failed).
void host_unplace(const host_stage& stage, const std::string& folder, const std::string& name);

// Puts the staged file `staged` in the place of the output, replacing it (through
// its links, as `place` says). 0, or the system's error number.
int host_put_output_in_place(const host_stage& stage, const std::string& staged,
                             const host_output_place& place);

// What a failed rename means for the runtime's errors: "not allowed" (1), "a
// directory on the way is missing" (2), "no room" (3), "the name is another file's"
// (4), or any other failure (0).
int host_put_in_place_failure_kind(int error);

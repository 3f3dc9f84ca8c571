// Where the program's work files go, and the private directories a run makes: the
// work directory of a batch run (or the current directory, by default), its removal
// with its files on every way the process can end, signals included, and the removal
// of those that runs killed outright (SIGKILL, a power cut) had to leave behind. The
// stage beside an output (staged_output.cpp) is such a directory too.
#pragma once
#include <string>
#include <vector>

// `directory` in code page 437 (the program's text), ending in "/", or empty. Set
// before the program thread starts, read by it afterwards.
void set_work_directory(const std::string& directory);
const std::string& work_directory();

// Creates a new directory only the user can enter, inside `parent` (a system path),
// named after `prefix`, the process id and a unique ending ("quillform.PID.XXXXXX"),
// and holds a lock on it for the life of the process. Returns its path, or empty with
// `problem` set ("PARENT: the system's words").
std::string make_private_directory(const std::string& parent, const char* prefix,
                                   std::string& problem);

// Removes the directories of `prefix` in `parent` that belong to this user and to a
// process that is gone: its id names no live process and nobody holds its lock. Their
// files go with them. What cannot be removed is left alone.
void remove_dead_directories(const std::string& parent, const char* prefix);

// From now on, the files `names` in `directory` and then the directory itself are
// removed when the process ends through host_process_end or is ended by SIGINT,
// SIGTERM, SIGHUP, SIGQUIT or SIGPIPE (which then still end it, as by default;
// one that the process was started with ignored stays ignored).
void remove_at_end(const std::string& directory, const std::vector<std::string>& names);

// Adds a directory elsewhere (the stage beside an output, a system path), with every
// file in it, to what the end removes, and has the end remove it even where no work
// directory is (the window); empty: none any more.
void remove_stage_at_end(const std::string& path);

// Removes that directory and its files now, and no more at the end.
void remove_stage_now();

// Removes them now (also what the end does). Safe inside a signal handler.
void remove_work_directory();

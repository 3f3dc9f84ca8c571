// The template scene's two index lists rendered ahead, on a second processor: while
// the program thread writes the points and the texture points, a thread of its own
// reads the faces work file and puts each list's lines together, in the one form of
// the index line (scene_template.h), into a scratch file; the writer then appends each
// list's bytes to the scene and runs the statements that the list's reads and prints
// would have run. Whatever the thread meets that is not a plain run of faces (a line
// the field reader alone can tell, a read or a write that failed, a faces file that is
// not the one measured) leaves that list unrendered, and the list is written on one
// processor as always, with every error, dialog and line it would have had. On two
// processors the 2M-triangle grid of tests/bench/floor_bench.sh converts in 648 ms
// instead of 856 and Sterngarten in 34.5 ms instead of 41.8 (medians of 5 rounds, in
// two runs one after the other); on one processor nothing changes (Sterngarten in
// 809.13M instructions against 809.06M, callgrind).
#pragma once
#include "runtime/files/host_files.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// When the lists are rendered ahead: where it pays (two processors this process may
// use, and faces enough), always, or never. A seam for tests, which hold the two ways
// against each other.
enum class lists_ahead_use { where_it_pays, always, never };
extern lists_ahead_use index_lists_ahead_use;

// The faces file's bytes from which rendering ahead pays for its thread and its
// scratch file: about 13,000 faces.
constexpr int64_t lists_ahead_least_faces_bytes = 256 * 1024;

// One list's lines, as printing them from print column 1 writes them.
struct rendered_list {
    os_handle file = no_os_handle; // a scratch file
    int64_t bytes = 0;
    bool whole = false; // every face rendered, every byte written
};

// The thread's work: what it is handed before its start, and what it leaves, read only
// once `done` says so. It lives on the heap, held by the writer and by the thread until
// each is through with it, and the thread is never waited for: a program thread that
// never comes back for the lists (stopped by an error box answered No, or gone on by an
// arithmetic fault) leaves the thread nothing of its stack to write to, and the
// process ends with no thread left to join.
struct lists_ahead_work {
    std::string faces_path;  // the system's path of the faces work file
    bool texture = false;    // the texture index list is rendered too
    int64_t faces_size = -1; // the faces file's size as the thread found it
    rendered_list vertex, texture_list;
    std::atomic<bool> done{false}; // the thread has finished its work

    lists_ahead_work() = default;
    lists_ahead_work(const lists_ahead_work&) = delete;
    lists_ahead_work& operator=(const lists_ahead_work&) = delete;
    ~lists_ahead_work(); // closes the scratch files
};

// The writer's hold on the work: none while the lists are not rendered ahead.
struct index_lists_ahead {
    std::shared_ptr<lists_ahead_work> work;
};

// Starts rendering the lists of the faces work file `faces_name` (as the work
// directory's files are named), open as
// `faces_file_number` (`texture`: the texture index list too), where
// index_lists_ahead_use says so.
void start_index_lists(index_lists_ahead& ahead, const char* faces_name, int32_t faces_file_number,
                       bool texture);

// The vertex (or texture) list, after waiting for the thread; null when it was not
// rendered whole, or when the faces file open as `faces_file_number` is no longer the
// size the thread read. While it waits, the checks between statements (a stop, a
// pause) run as after the statement at `waiting_line`, the list's first, would run them.
const rendered_list* rendered_index_list(index_lists_ahead& ahead, bool texture,
                                         int32_t faces_file_number, uint32_t waiting_line);

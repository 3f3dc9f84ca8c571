// The model's material groups as the scan meets them: the libraries its mtllib
// statements name, the groups in the order of their first face, and the parts that a
// scene of the model's own form makes a Shape of each: the faces of one group whose
// corners all carry normals, and those that do not (a face set has normals for every
// face or for none). A part's triangles are kept as runs of consecutive triangles
// with the offset where each run starts in the faces work file, so the writer takes
// a part's faces run by run: a seek per run, never a pass over all the faces.
#pragma once
#include "converter/scratch_file.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Triangles of one part, written one after another to the faces work file. A part's
// runs are linked in file order.
struct face_run {
    int64_t offset = 0;       // where the first of them starts in the faces file
    int64_t normal_start = 0; // the first's place among the triangles with normals
    uint32_t triangles = 0;   // how many
    uint32_t next = 0;        // the part's next run, or no_run
};
constexpr uint32_t no_run = UINT32_MAX;

// The runs in file order. A model whose material changes at every face has a run per
// face, so beyond a block of them they go to a scratch file, and memory stays bounded.
constexpr uint32_t runs_in_memory = 64 * 1024;
struct run_store {
    uint32_t count = 0;         // runs kept
    uint32_t on_disk = 0;       // runs before `tail`, in the scratch file
    std::vector<face_run> tail; // the latest runs
    scratch_file file;
};

// One Shape's faces: a group's triangles with normals at every corner, or the others.
struct face_part {
    int32_t group = 0;
    bool normals = false;
    uint32_t first_run = no_run, last_run = no_run;
    int64_t triangles = 0;
};

struct material_groups {
    std::vector<std::string> library_lines; // the text after each mtllib, in order
    std::vector<std::string> names;         // by group, in order of first use; "" none
    std::unordered_map<std::string, int32_t> group_of;
    std::vector<face_part> parts;                // in order of first triangle
    std::vector<std::array<int32_t, 2>> part_of; // by group: without, with normals; -1
    run_store runs;
    std::string current;        // the material the next faces use; "" none
    int32_t current_group = -1; // its group, once it has a face; -1 not yet
    int32_t run_part = -1;      // the part of the last run
    uint32_t run_triangles = 0; // triangles in the last run
    int64_t normal_triangles = 0;
};

void groups_reset(material_groups& groups);

// An mtllib statement: the text after the keyword.
void groups_note_libraries(material_groups& groups, std::string_view text);

// A usemtl statement: the material name (the text after the keyword, trimmed).
void groups_use_material(material_groups& groups, std::string_view name);

// Whether the next triangle (with normals at every corner or not) starts a new run:
// the caller then asks for the faces file's position and calls groups_start_run;
// then groups_count_triangle.
inline bool groups_run_starts(const material_groups& groups, bool normals) {
    int32_t part = groups.current_group < 0
                       ? -1
                       : groups.part_of[static_cast<size_t>(groups.current_group)][normals];
    return part < 0 || groups.run_part != part || groups.run_triangles == UINT32_MAX;
}
void groups_start_run(material_groups& groups, bool normals, int64_t offset);
void groups_count_triangle(material_groups& groups, bool normals);

// The run `index` into `run`; false, with the runtime error raised, when the scratch
// file lost it.
bool groups_run(material_groups& groups, uint32_t index, face_run& run);

// The same, with no error raised: false alone tells that the run could not be had.
bool groups_fetch_run(material_groups& groups, uint32_t index, face_run& run);

// Calls `each` with every run of part `part`, in file order; stops when a run cannot be
// had or `each` returns false.
template <typename F>
void for_each_run(material_groups& groups, size_t part, F each) {
    face_run run;
    for (uint32_t index = groups.parts[part].first_run; index != no_run; index = run.next)
        if (!groups_run(groups, index, run) || !each(run)) return;
}

// Frees the runs and closes their scratch file.
void groups_close(material_groups& groups);

// The mtllib names of one statement's text: the whole text when it names a file that
// `exists` (a name with blanks or a "#" in it); else the text before a "#" (which
// begins a comment), when that names one; else the words of the text before a "#".
std::vector<std::string> library_names(std::string_view text,
                                       const std::function<bool(std::string_view)>& exists);

// The names a usemtl statement's text may mean, in order: the whole text, and the
// text before a "#", trimmed, when it has one (which begins a comment unless the whole
// text is a material's name).
std::vector<std::string> material_names(std::string_view text);

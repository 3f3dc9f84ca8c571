// The model's material groups as the scan meets them: the libraries its mtllib
// statements name, the groups in the order of their first face, and the runs of
// consecutive triangles of one group with the offset where each run starts in the
// faces work file. The writer takes each group's faces run by run, so a group costs
// a seek per run, never a pass over the faces.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Triangles of one group, written one after another to the faces work file. A
// group's runs are linked in file order, so that a model whose materials change at
// every face costs 16 bytes a face here, and nothing more to find a group's runs.
struct face_run {
    int64_t offset = 0;     // where the first of them starts
    uint32_t triangles = 0; // how many
    uint32_t next = 0;      // the group's next run, or no_run
};
constexpr uint32_t no_run = UINT32_MAX;

struct material_groups {
    std::vector<std::string> library_lines; // the text after each mtllib, in order
    std::vector<std::string> names;         // by group, in order of first use; "" none
    std::unordered_map<std::string, int32_t> group_of;
    std::vector<uint32_t> first_run, last_run; // by group
    std::vector<face_run> runs;                // in file order
    std::string current;                       // the material the next faces use; "" none
    int32_t current_group = -1;                // its group, once it has a face; -1 not yet
    int32_t run_group = -1;                    // the group of the last run
};

void groups_reset(material_groups& groups);

// An mtllib statement: the text after the keyword.
void groups_note_libraries(material_groups& groups, std::string_view text);

// A usemtl statement: the material name (the text after the keyword, trimmed).
void groups_use_material(material_groups& groups, std::string_view name);

// Whether the next triangle starts a new run (the caller then asks for the faces
// file's position and calls groups_start_run); then groups_count_triangle.
inline bool groups_run_starts(const material_groups& groups) {
    return groups.current_group < 0 || groups.run_group != groups.current_group ||
           groups.runs.back().triangles == UINT32_MAX;
}
void groups_start_run(material_groups& groups, int64_t offset);
inline void groups_count_triangle(material_groups& groups) {
    ++groups.runs.back().triangles;
}

// Calls `each` with every run of `group`, in file order.
template <typename F>
void for_each_run(const material_groups& groups, size_t group, F each) {
    for (uint32_t run = groups.first_run[group]; run != no_run; run = groups.runs[run].next)
        each(groups.runs[run]);
}

// The mtllib names of one statement's text: the words, unless the whole text names
// a file that `exists` (a name with blanks in it).
std::vector<std::string> library_names(std::string_view text,
                                       const std::function<bool(std::string_view)>& exists);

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

// Triangles of one group, written one after another to the faces work file.
struct face_run {
    int64_t offset = 0;    // where the first of them starts
    int64_t triangles = 0; // how many
    int32_t group = 0;
};

struct material_groups {
    std::vector<std::string> library_lines; // the text after each mtllib, in order
    std::vector<std::string> names;         // by group, in order of first use; "" none
    std::unordered_map<std::string, int32_t> group_of;
    std::vector<int64_t> triangles; // by group
    std::vector<face_run> runs;     // in file order
    std::string current;            // the material the next faces use; "" none
    int32_t current_group = -1;     // its group, once it has a face; -1 not yet
};

void groups_reset(material_groups& groups);

// An mtllib statement: the text after the keyword.
void groups_note_libraries(material_groups& groups, std::string_view text);

// A usemtl statement: the material name (the text after the keyword, trimmed).
void groups_use_material(material_groups& groups, std::string_view name);

// Whether the next triangle starts a new run (the caller then asks for the faces
// file's position and calls groups_start_run); then groups_count_triangle.
inline bool groups_run_starts(const material_groups& groups) {
    return groups.current_group < 0 || groups.runs.empty() ||
           groups.runs.back().group != groups.current_group;
}
void groups_start_run(material_groups& groups, int64_t offset);
inline void groups_count_triangle(material_groups& groups) {
    ++groups.runs.back().triangles;
    ++groups.triangles[static_cast<size_t>(groups.current_group)];
}

// The mtllib names of one statement's text: the words, unless the whole text names
// a file that `exists` (a name with blanks in it).
std::vector<std::string> library_names(std::string_view text,
                                       const std::function<bool(std::string_view)>& exists);

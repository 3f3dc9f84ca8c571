// Material groups, their parts and face runs of the scan.
#include "converter/material_groups.h"

#include "converter/obj_records.h"

#include <cstddef>

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

constexpr int64_t run_bytes = sizeof(face_run);

// The run being counted is always the last in the tail: a full tail goes to the file
// before a run is added, not after.
void add_run(run_store& runs, const face_run& run) {
    // The tail holds runs on_disk to count - 1, so once it is written out on_disk equals count.
    // For example, run 65,536 finds 65,536 runs in the tail, sends them to the file and becomes
    // tail[0].
    if (runs.tail.size() == runs_in_memory) {
        scratch_append(runs.file, runs.tail.data(),
                       run_bytes * static_cast<int64_t>(runs.tail.size()));
        runs.on_disk = runs.count;
        runs.tail.clear();
    }
    runs.tail.push_back(run);
    ++runs.count;
}

// The run's link to the part's next run, wherever the run is kept.
void link_run(run_store& runs, uint32_t index, uint32_t next) {
    // A part's last run may have gone to the file long before the part is used again, as other
    // parts' runs come between. Only its `next` field is rewritten there.
    if (index >= runs.on_disk) {
        runs.tail[index - runs.on_disk].next = next;
        return;
    }
    scratch_overwrite(runs.file, int64_t{index} * run_bytes + int64_t(offsetof(face_run, next)),
                      &next, sizeof next);
}
} // namespace

// The scratch file is reset while its record is still intact, for the assignment then overwrites
// every field.
void groups_reset(material_groups& groups) {
    scratch_reset(groups.runs.file);
    groups = material_groups{};
}

void groups_close(material_groups& groups) {
    groups_reset(groups);
}

void groups_note_libraries(material_groups& groups, std::string_view text) {
    text = trim_blanks_and_tabs(text);
    if (!text.empty()) groups.library_lines.emplace_back(text);
}

void groups_use_material(material_groups& groups, std::string_view name) {
    groups.current.assign(trim_blanks_and_tabs(name));
    auto found = groups.group_of.find(groups.current);
    // A name seen for the first time gets no group yet, only -1: a material that no face uses
    // never makes one.
    groups.current_group = found == groups.group_of.end() ? -1 : found->second;
}

void groups_start_run(material_groups& groups, bool normals, int64_t offset) {
    if (groups.current_group < 0) {
        // The material's first face: its group begins here.
        groups.current_group = static_cast<int32_t>(groups.names.size());
        groups.names.push_back(groups.current);
        groups.group_of.emplace(groups.current, groups.current_group);
        groups.part_of.push_back({-1, -1});
    }
    // `normals` serves as the index: 0 for the part without normals, 1 for the part with them.
    int32_t& part = groups.part_of[static_cast<size_t>(groups.current_group)][normals];
    if (part < 0) {
        part = static_cast<int32_t>(groups.parts.size());
        groups.parts.push_back({groups.current_group, normals, no_run, no_run, 0});
    }
    // Four billion runs would take a model of some hundred gigabytes; the last index
    // is kept free to mark the end of a part's runs.
    face_part& p = groups.parts[static_cast<size_t>(part)];
    // The count before adding is the new run's index. The run goes in with no triangles and no
    // successor, and its normal_start is the number of triangles with normals counted so far.
    uint32_t run = groups.runs.count;
    add_run(groups.runs, {offset, groups.normal_triangles, 0, no_run});
    if (p.last_run == no_run)
        p.first_run = run;
    else
        link_run(groups.runs, p.last_run, run);
    p.last_run = run;
    groups.run_part = part;
    groups.run_triangles = 0;
}

void groups_count_triangle(material_groups& groups, bool normals) {
    // The run being counted is in memory even just after a flush, so back() is always it.
    // `normals` must be the value the run was started with, or the normal_start of later runs
    // would be wrong.
    groups.runs.tail.back().triangles = ++groups.run_triangles;
    ++groups.parts[static_cast<size_t>(groups.run_part)].triangles;
    groups.normal_triangles += normals;
}

bool groups_run(material_groups& groups, uint32_t index, face_run& run) {
    run_store& runs = groups.runs;
    if (index >= runs.on_disk) {
        run = runs.tail[index - runs.on_disk];
        return true;
    }
    // A run in the file has its final triangle count, since the tail is written out only when
    // another run starts.
    return scratch_read(runs.file, int64_t{index} * run_bytes, &run, run_bytes);
}

bool groups_fetch_run(material_groups& groups, uint32_t index, face_run& run) {
    run_store& runs = groups.runs;
    if (index >= runs.on_disk) {
        run = runs.tail[index - runs.on_disk];
        return true;
    }
    return scratch_fetch(runs.file, int64_t{index} * run_bytes, &run, run_bytes) == 0;
}

std::vector<std::string> library_names(std::string_view text,
                                       const std::function<bool(std::string_view)>& exists) {
    text = trim_blanks_and_tabs(text);
    auto has_blank = [](std::string_view t) { return t.find_first_of(" \t") != t.npos; };
    // A single word without "#" is not looked up here; it falls through and comes back as the only
    // name, whether or not it exists.
    if ((has_blank(text) || text.find('#') != text.npos) && exists(text))
        return {std::string(text)};
    // Without a "#", find gives npos and the whole text is kept. So "my lib.mtl # old" is tried
    // whole, then as "my lib.mtl", and last split into "my" and "lib.mtl".
    text = trim_blanks_and_tabs(text.substr(0, text.find('#')));
    if (has_blank(text) && exists(text)) return {std::string(text)};
    std::vector<std::string> names;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && is_blank(text[at])) ++at;
        size_t start = at;
        while (at < text.size() && !is_blank(text[at])) ++at;
        if (at > start) names.emplace_back(text.substr(start, at - start));
    }
    return names;
}

std::vector<std::string> material_names(std::string_view text) {
    text = trim_blanks_and_tabs(text);
    // "red #2" gives "red #2" and then "red"; a text without "#" gives one name, which may be
    // empty.
    std::vector<std::string> names{std::string(text)};
    if (size_t hash = text.find('#'); hash != text.npos)
        names.emplace_back(trim_blanks_and_tabs(text.substr(0, hash)));
    return names;
}

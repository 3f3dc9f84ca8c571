// Material groups and face runs of the scan.
#include "converter/material_groups.h"

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Text of nothing but blanks gives an empty view. The result points into the caller's text, so it
// must be copied to be kept.
std::string_view trimmed(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && is_blank(text[first])) ++first;
    while (last > first && is_blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}
} // namespace

void groups_reset(material_groups& groups) {
    groups = material_groups{};
}

void groups_note_libraries(material_groups& groups, std::string_view text) {
    text = trimmed(text);
    if (!text.empty()) groups.library_lines.emplace_back(text);
}

// Makes no group by itself: a new name leaves current_group at -1 until its first triangle, so a
// material without faces never gets one. A name that already has faces gets its old group back.
void groups_use_material(material_groups& groups, std::string_view name) {
    groups.current.assign(trimmed(name));
    auto found = groups.group_of.find(groups.current);
    groups.current_group = found == groups.group_of.end() ? -1 : found->second;
}

void groups_start_run(material_groups& groups, int64_t offset) {
    // Faces before any material statement land in a group with the empty name. The vectors indexed
    // by group grow together here.
    if (groups.current_group < 0) {
        // The material's first face: its group begins here.
        groups.current_group = static_cast<int32_t>(groups.names.size());
        groups.names.push_back(groups.current);
        groups.group_of.emplace(groups.current, groups.current_group);
        groups.first_run.push_back(no_run);
        groups.last_run.push_back(no_run);
    }
    // Four billion runs would take a model of some hundred gigabytes; the last index
    // is kept free to mark the end of a group's runs.
    auto run = static_cast<uint32_t>(groups.runs.size());
    auto group = static_cast<size_t>(groups.current_group);
    groups.runs.push_back({offset, 0, no_run});
    // Appends the run to its group's chain. For materials A, B, A the runs are 0, 1, 2: A's
    // first_run stays 0, run 0 links to 2, and last_run becomes 2.
    if (groups.last_run[group] == no_run)
        groups.first_run[group] = run;
    else
        groups.runs[groups.last_run[group]].next = run;
    groups.last_run[group] = run;
    groups.run_group = groups.current_group;
}

std::vector<std::string> library_names(std::string_view text,
                                       const std::function<bool(std::string_view)>& exists) {
    text = trimmed(text);
    std::vector<std::string> names;
    bool blanks = text.find_first_of(" \t") != std::string_view::npos;
    // With "old wood.mtl" the whole text is tried first, and only if no such file exists does it
    // split into "old" and "wood.mtl". A single word is returned without asking exists.
    if (blanks && exists(text)) return {std::string(text)};
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && is_blank(text[at])) ++at;
        size_t start = at;
        while (at < text.size() && !is_blank(text[at])) ++at;
        if (at > start) names.emplace_back(text.substr(start, at - start));
    }
    return names;
}

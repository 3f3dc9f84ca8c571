// The run's stage over the host edge for files: links followed by their text (a
// dangling one too), the stage made as a private directory and held open, files made
// in it through its handle, compared byte by byte, and put in place by renames that
// never replace what is not the run's own.
#include "runtime/program/stage.h"

#include "runtime/charset/code_page.h"
#include "runtime/files/open_files.h"
#include "runtime/program/work_directory.h"

#include <cstring>
#include <vector>

namespace {
std::string directory_part(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string last_part(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string joined(const std::string& directory, const std::string& name) {
    if (directory == ".") return name;
    return directory + (directory.back() == '/' ? "" : "/") + name;
}

// Whether the two open regular files hold the same bytes.
bool same_bytes(os_handle first, os_handle second) {
    int64_t size = os_size(first);
    if (size < 0 || os_size(second) != size) return false;
    constexpr int64_t block = 64 * 1024;
    std::vector<char> x(block), y(block);
    for (int64_t at = 0; at < size;) {
        int64_t got = 0, again = 0;
        if (os_read(first, at, x.data(), block, &got) != host_ok || got <= 0 ||
            os_read(second, at, y.data(), got, &again) != host_ok || again != got ||
            std::memcmp(x.data(), y.data(), static_cast<size_t>(got)) != 0)
            return false;
        at += got;
    }
    return true;
}

// Whether the entry `name` of the folder is a regular file with the staged file's bytes.
bool holds_same_bytes(os_handle folder, const std::string& name, os_handle stage,
                      const std::string& staged) {
    os_handle there = no_os_handle, ours = no_os_handle;
    if (os_open_entry(folder, name, &there) != host_ok) return false;
    bool same = os_open_entry(stage, staged, &ours) == host_ok && same_bytes(there, ours);
    if (ours != no_os_handle) os_close(ours);
    os_close(there);
    return same;
}

// The folder of the output's directory, opened without following a link; made when
// `make` and missing. 0, or the host code of what failed.
int32_t open_folder(const run_stage& stage, const std::string& folder, bool make,
                    os_handle* handle) {
    os_handle parent = no_os_handle;
    int32_t code = os_open_directory(os_current_directory, stage.directory, true, &parent);
    if (code != host_ok) return code;
    if (make) code = os_make_directory(parent, folder);
    if (code == host_ok || code == host_name_taken)
        code = os_open_directory(parent, folder, false, handle);
    os_close(parent);
    return code;
}
} // namespace

output_place output_place_of(const std::string& path) {
    std::string target = path;
    // A link leads on to its target, read against the link's own directory; a loop
    // of links is given up after as many steps as the system itself takes.
    for (int step = 0; step < 40; ++step) {
        std::string leads_to;
        if (!os_link_target(target, leads_to)) break;
        target = leads_to[0] == '/' ? leads_to : joined(directory_part(target), leads_to);
    }
    output_place place;
    place.directory = directory_part(target);
    place.name = last_part(target);
    place.real_directory = os_resolved_path(place.directory);
    os_entry entry;
    place.exists = os_look(os_current_directory, target, true, &entry) == host_ok;
    place.regular = place.exists && entry.kind == os_kind::regular;
    return place;
}

bool make_stage(const output_place& place, run_stage& stage) {
    remove_dead_directories(place.directory, ".quillform");
    std::string problem;
    std::string path = make_private_directory(place.directory, ".quillform", problem);
    if (path.empty()) return false;
    // make_private_directory holds its lock through a handle of its own.
    if (os_open_directory(os_current_directory, path, false, &stage.handle) != host_ok) {
        os_remove_directory(os_current_directory, path);
        return false;
    }
    stage.path = path;
    stage.directory = place.directory;
    return true;
}

os_handle create_staged(const run_stage& stage, const std::string& name, const output_place* like) {
    std::string model = like && like->regular ? joined(like->directory, like->name) : "";
    os_handle handle = no_os_handle;
    if (os_create_entry(stage.handle, name, model, &handle) != host_ok) return no_os_handle;
    return handle;
}

std::string staged_typed_path(const run_stage& stage, const std::string& name) {
    std::string path = stage.path + "/" + name, typed;
    if (path.size() < os_longest_path && cp437_from_utf8(path, typed)) return typed;
    return os_path_through_handle(stage.handle, name);
}

int staged_name_state(const run_stage& stage, const std::string& folder, const std::string& name,
                      const std::string& staged) {
    os_handle handle = no_os_handle;
    if (int32_t code = open_folder(stage, folder, false, &handle); code != host_ok) {
        if (code != host_not_found) return 3;
        // Missing: it is made when the files go in place, so its parent must let it.
        return os_may_create_in(os_current_directory, stage.directory) ? 0 : 3;
    }
    int state = 0;
    os_entry entry;
    if (!os_may_create_in(handle, "."))
        state = 3;
    else if (os_look(handle, name, false, &entry) == host_ok)
        state = holds_same_bytes(handle, name, stage.handle, staged) ? 1 : 2;
    os_close(handle);
    return state;
}

int32_t place_staged(const run_stage& stage, const std::string& folder, const std::string& name,
                     const std::string& staged, bool& placed) {
    placed = false;
    os_handle handle = no_os_handle;
    if (int32_t code = open_folder(stage, folder, true, &handle); code != host_ok) return code;
    int32_t code = os_rename(stage.handle, staged, handle, name, false);
    placed = code == host_ok;
    if (code == host_name_taken && holds_same_bytes(handle, name, stage.handle, staged)) {
        os_remove(stage.handle, staged);
        code = host_ok;
    }
    os_close(handle);
    return code;
}

void drop_staged(const run_stage& stage, const std::string& staged) {
    os_remove(stage.handle, staged);
}

void unplace_staged(const run_stage& stage, const std::string& folder, const std::string& name) {
    os_handle handle = no_os_handle;
    if (open_folder(stage, folder, false, &handle) != host_ok) return;
    os_remove(handle, name);
    os_close(handle);
}

int32_t put_output_in_place(const run_stage& stage, const std::string& staged,
                            const output_place& place) {
    os_handle directory = no_os_handle;
    int32_t code = os_open_directory(os_current_directory, place.directory, true, &directory);
    if (code != host_ok) return code;
    code = os_rename(stage.handle, staged, directory, place.name, true);
    os_close(directory);
    return code;
}

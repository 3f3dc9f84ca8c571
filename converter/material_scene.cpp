// Planning a scene's form: the libraries read, the groups matched to their materials,
// each material's VRML fields, texture and the colour its uncoloured points show, the
// rules of the typed texture, and the screen's notes.
#include "converter/material_scene.h"

#include "converter/model_files.h"
#include "converter/mtl_library.h"
#include "converter/texture_images.h"
#include "converter/vrml_text.h"
#include "runtime/charset/code_page.h"
#include "runtime/files/host_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace {
// Screen notes stay on one row.
constexpr size_t widest_note = 79;

// VRML's own default, which a Material without diffuseColor has.
constexpr double default_diffuse = 0.8;

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string file_part(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// `name` from a file (bytes as written, "\" between directories) taken against
// `directory` unless it is absolute.
std::string beside(const std::string& directory, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && name[0] == '/') return name;
    return directory + "/" + name;
}

// A file name for the screen: code page 437 where the name is UTF-8 that it can
// show, with "?" for anything else.
std::string screen_text(std::string_view name) {
    std::string text;
    if (cp437_from_utf8(name, text)) return text;
    text.clear();
    for (char c : name) text += static_cast<unsigned char>(c) < 128 ? c : '?';
    return text;
}

// A note of a lead-in, a name and a reason, the name's start cut off when the row is
// too narrow.
std::string note(std::string_view lead, std::string_view name, std::string_view reason = {}) {
    std::string text = screen_text(name);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    std::string after = reason.empty() ? "" : " (" + std::string(reason) + ")";
    // Room for at least "..." and one character of the name.
    if (lead.size() + after.size() > widest_note - 4)
        after.resize(widest_note - 4 - std::min(lead.size(), widest_note - 4));
    size_t room = widest_note - lead.size() - after.size();
    if (text.size() > room) text = "..." + text.substr(text.size() - (room - 3));
    return std::string(lead) + text + after;
}

// A note of something not used: its row on the screen, and the whole of it for
// scripts (one line: control characters shown as "?").
void note_unused(material_scene& scene, std::string_view lead, std::string_view name,
                 std::string_view reason = {}) {
    scene.notes.push_back(note(lead, name, reason));
    std::string whole(lead.substr(1));
    for (char c : name) whole += static_cast<unsigned char>(c) < 32 ? '?' : c;
    if (!reason.empty()) whole += " (" + std::string(reason) + ")";
    scene.unused.push_back(whole);
}

std::string number(double value) {
    if (value == 0) return "0"; // never "-0"
    char text[32];
    auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    (void)error;
    return std::string(text, end);
}

double unit(double value) {
    return std::clamp(value, 0.0, 1.0);
}

std::string colour_text(const colour& c) {
    return number(unit(c[0])) + " " + number(unit(c[1])) + " " + number(unit(c[2]));
}

// Each library once, in the order named: its materials that the groups use. A group
// takes the material of its whole name, or, when no library defines that, of the name
// before a "#" (a comment after the name).
void read_libraries(const material_groups& groups, const std::string& obj_directory,
                    std::vector<mtl_material>& materials, material_scene& scene) {
    std::unordered_map<std::string, int32_t> wanted;
    std::vector<std::vector<std::string>> names(groups.names.size());
    for (size_t g = 0; g < groups.names.size(); ++g) {
        if (groups.names[g].empty()) continue;
        names[g] = material_names(groups.names[g]);
        for (const std::string& name : names[g])
            if (!name.empty()) wanted.emplace(name, static_cast<int32_t>(wanted.size()));
    }
    if (wanted.empty()) return;
    std::vector<mtl_material> by_name(wanted.size());
    mtl_reader reader{&wanted, &by_name, {}, -1};
    std::set<std::string> read;
    auto exists = [&](std::string_view name) {
        return is_readable_file(beside(obj_directory, std::string(name)));
    };
    for (const std::string& line : groups.library_lines) {
        for (const std::string& name : library_names(line, exists)) {
            std::string path = beside(obj_directory, name);
            if (!read.insert(os_resolved_path(path)).second) continue;
            reader.library = path;
            reader.current = -1;
            // A library that is not read whole gives nothing, not the part before the
            // failure.
            std::vector<mtl_material> before = by_name;
            if (!read_file_lines(path, largest_mtl_library,
                                 [&](std::string_view text) { mtl_read_line(reader, text); })) {
                by_name = std::move(before);
                note_unused(scene, " material library not read: ", name);
            }
        }
    }
    for (size_t g = 0; g < groups.names.size(); ++g)
        for (const std::string& name : names[g]) {
            auto found = wanted.find(name);
            if (found == wanted.end() || !by_name[static_cast<size_t>(found->second)].defined)
                continue;
            materials[g] = by_name[static_cast<size_t>(found->second)];
            break;
        }
}

// What became of an image the first time the scene names it, on the screen.
void note_texture(material_scene& scene, const texture_image& texture, const std::string& shown) {
    if (texture.state == texture_state::converted)
        scene.notes.push_back(note(" texture converted to PNG: ", shown));
    else if (texture.state == texture_state::missing)
        note_unused(scene, " texture not found, url kept: ", shown);
    else if (texture.state == texture_state::unreadable)
        note_unused(scene, " texture not read, url kept: ", shown, texture.reason);
}

shape_look library_look(const mtl_material& material, const material_paths& paths,
                        const std::string& scene_directory, texture_images& images,
                        material_scene& scene) {
    shape_look look;
    look.from_library = true;
    look.material_fields = material_fields(material);
    // VRML's Color takes the place of diffuseColor; without Kd that is VRML's default.
    look.point_colour = material.has_kd
                            ? colour_text(material.kd)
                            : colour_text({default_diffuse, default_diffuse, default_diffuse});
    if (!material.has_map || !paths.textures) return look;
    look.textured = true;
    look.clamp = material.map.clamp;
    look.transform_fields = texture_transform_fields(material.map, paths.flipped);
    // Opened by its path from the current directory, which stays short however deep
    // that directory lies; known by its resolved path.
    std::string path = beside(directory_of(material.library), material.map.file);
    std::string image = os_resolved_path(path);
    bool first = images.by_path.find(image) == images.by_path.end();
    const texture_image& texture = scene_texture(images, path, image);
    // The url names the image (or its PNG) from the scene's directory; so do the notes.
    std::string shown = relative_path(scene_directory, os_resolved_path(texture.path));
    look.url = vrml_url_escaped(shown);
    if (!first) return look;
    note_texture(scene, texture, shown);
    return look;
}

// Whether some Shape may show the typed texture: one of the template's look, where the
// typed texture is not hidden by colours (shows_texture; a scene of one Shape has
// colours when the model has).
bool typed_texture_shown(const material_scene& scene, size_t parts) {
    if (!scene.textures) return false;
    if (!scene.active) return true;
    bool any = std::any_of(scene.looks.begin(), scene.looks.end(), [](const shape_look& look) {
        return look.textured && !look.from_library;
    });
    return any && (!scene.colours || (scene.texture_points && parts > 1));
}

// --gather: the typed texture, which is a url from the scene's directory, looked for
// there and placed in the folder; a missing one keeps its url.
void gather_typed_texture(const material_paths& paths, const std::string& scene_directory,
                          texture_images& images, material_scene& scene) {
    if (paths.typed_url.empty()) return;
    std::string path = beside(scene_directory, paths.typed_url);
    const texture_image& texture = scene_texture(images, path, os_resolved_path(path));
    if (texture.state == texture_state::gathered || texture.state == texture_state::converted) {
        std::string shown = relative_path(scene_directory, os_resolved_path(texture.path));
        scene.typed_url = vrml_url_escaped(shown);
        if (texture.state == texture_state::converted)
            scene.notes.push_back(note(" texture converted to PNG: ", shown));
        return;
    }
    note_texture(scene, texture, paths.typed_url);
}

// How many images the folder takes, told once they are all known.
void note_gathered(const texture_images& images, material_scene& scene) {
    int64_t placed = 0;
    for (const auto& [path, texture] : images.by_path)
        placed +=
            texture.state == texture_state::gathered || texture.state == texture_state::converted;
    if (placed > 0)
        scene.notes.push_back(note(" textures gathered: " + std::to_string(placed) + ", in ",
                                   images.folder_name + "/"));
}
} // namespace

std::string relative_path(const std::string& from, const std::string& to) {
    auto parts = [](const std::string& path) {
        std::vector<std::string> list;
        for (size_t at = 0; at < path.size();) {
            size_t end = std::min(path.find('/', at), path.size());
            if (end > at) list.push_back(path.substr(at, end - at));
            at = end + 1;
        }
        return list;
    };
    std::vector<std::string> base = parts(from), target = parts(to);
    size_t common = 0;
    while (common < base.size() && common + 1 < target.size() && base[common] == target[common])
        ++common;
    std::string path;
    for (size_t i = common; i < base.size(); ++i) path += "../";
    for (size_t i = common; i < target.size(); ++i) path += (i > common ? "/" : "") + target[i];
    return path;
}

std::vector<std::string> material_fields(const mtl_material& m) {
    std::vector<std::string> fields;
    if (m.has_kd) fields.push_back("diffuseColor " + colour_text(m.kd));
    if (m.has_ks) fields.push_back("specularColor " + colour_text(m.ks));
    // Ns is the highlight's exponent, VRML's shininess that over 128. Without Ns, or
    // with 0, the material's Ks still makes a highlight: exponent 1.
    if (m.has_ns || m.has_ks)
        fields.push_back("shininess " + number(unit((m.has_ns && m.ns != 0 ? m.ns : 1) / 128)));
    if (m.has_ka) {
        // VRML's ambient colour is the diffuse colour times ambientIntensity: Ka over
        // Kd, channel by channel, averaged over the channels that reflect at all.
        colour diffuse =
            m.has_kd ? m.kd : colour{default_diffuse, default_diffuse, default_diffuse};
        double sum = 0;
        int channels = 0;
        for (int i = 0; i < 3; ++i)
            if (unit(diffuse[static_cast<size_t>(i)]) > 0) {
                sum += unit(m.ka[static_cast<size_t>(i)]) / unit(diffuse[static_cast<size_t>(i)]);
                ++channels;
            }
        fields.push_back("ambientIntensity " + number(unit(channels > 0 ? sum / channels : 0)));
    }
    if (m.has_ke) fields.push_back("emissiveColor " + colour_text(m.ke));
    if (mtl_has_opacity(m)) fields.push_back("transparency " + number(unit(1 - mtl_opacity(m))));
    return fields;
}

std::vector<std::string> texture_transform_fields(const texture_map& map, bool flipped) {
    // The map is looked up at scale * (u, v) + offset of the model's own point; the
    // written point has v' = 1 - v when flipped. VRML moves a point by translation,
    // then about center, scales it and moves it back: S (p + T + C) - C.
    double a[2] = {map.scale[0], flipped ? -map.scale[1] : map.scale[1]};
    double b[2] = {map.offset[0], flipped ? map.scale[1] + map.offset[1] : map.offset[1]};
    double translation[2] = {0, 0}, center[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // With center 0 the translation is b / a; where that cannot be had (a of 0,
        // or a quotient beyond any number), translation 0 and center b / (a - 1).
        double through_translation = b[i] / a[i], through_center = b[i] / (a[i] - 1);
        if (a[i] != 0 && std::isfinite(through_translation))
            translation[i] = through_translation;
        else if (std::isfinite(through_center))
            center[i] = through_center;
    }
    std::vector<std::string> fields;
    auto pair = [](const double p[2]) { return number(p[0]) + " " + number(p[1]); };
    if (a[0] != 1 || a[1] != 1) fields.push_back("scale " + pair(a));
    if (translation[0] != 0 || translation[1] != 0)
        fields.push_back("translation " + pair(translation));
    if (center[0] != 0 || center[1] != 0) fields.push_back("center " + pair(center));
    return fields;
}

material_scene plan_material_scene(const material_groups& groups, const material_paths& paths) {
    material_scene scene;
    scene.textures = paths.textures;
    std::vector<mtl_material> materials(groups.names.size());
    read_libraries(groups, directory_of(paths.obj), materials, scene);
    for (const mtl_material& m : materials) scene.materials += m.defined;
    scene.colours = paths.coloured_points > 0;
    scene.active = scene.materials > 0 || scene.colours;
    // The template's form: a batch run leaves out the texture points of a model that
    // has none, rather than read an empty file; the window keeps the template. A scene
    // without textures has none in either form.
    scene.texture_points =
        paths.textures && (paths.has_texture_points || (!scene.active && !paths.batch));
    if (!scene.active && !paths.gather) return scene;
    if (scene.materials > 0)
        scene.notes.push_back(" scene uses the model's materials: " +
                              std::to_string(scene.materials));
    if (scene.colours)
        scene.notes.push_back(" scene uses the model's point colours: " +
                              std::to_string(paths.coloured_points));
    // Urls and the folder of converted images start where the scene really goes,
    // through its links.
    std::string scene_directory = paths.scene_directory.empty()
                                      ? os_resolved_path(directory_of(paths.vrml))
                                      : paths.scene_directory;
    std::string scene_file = paths.scene_name.empty() ? file_part(paths.vrml) : paths.scene_name;
    size_t dot = scene_file.rfind('.');
    if (dot != std::string::npos && dot > 0) scene_file.resize(dot);
    texture_images images{scene_directory, texture_folder_name(scene_file), {}, {}, 0,
                          paths.gather};
    if (scene.active)
        for (const mtl_material& m : materials) {
            shape_look look;
            look.textured = paths.textures; // the typed texture
            look.point_colour = "1 1 1";
            if (m.defined) look = library_look(m, paths, scene_directory, images, scene);
            scene.looks.push_back(std::move(look));
        }
    if (paths.gather) {
        if (typed_texture_shown(scene, groups.parts.size()))
            gather_typed_texture(paths, scene_directory, images, scene);
        note_gathered(images, scene);
    }
    return scene;
}

bool shows_texture(const material_scene& scene, const shape_look& look, bool shape_coloured) {
    if (!look.textured) return false;
    if (look.from_library || !scene.colours) return true;
    return scene.texture_points && !shape_coloured;
}

// Whether a scene shows the model's own materials, and how each material group
// looks then. It does when the faces fall into two or more groups and at least one
// group names a material that a readable MTL library defines; the scene then has one
// Shape per group. Every other model is written as it always was, with the one
// typed texture on every face.
#pragma once
#include "converter/material_groups.h"

#include <string>
#include <vector>

// The look of one group's Shape.
struct shape_look {
    bool from_library = false; // else the template's white material and typed texture
    std::vector<std::string> material_fields;  // the lines inside Material { }
    bool textured = false;                     // an ImageTexture (always, when typed)
    std::string url;                           // its url's content: UTF-8, escaped
    bool clamp = false;                        // the texture is not repeated
    std::vector<std::string> transform_fields; // inside TextureTransform { }; none
};

struct material_scene {
    bool active = false;
    std::vector<shape_look> looks;  // by group
    bool texture_points = true;     // the texture point list and texCoordIndex written
    int32_t materials = 0;          // groups whose material a library defines
    std::vector<std::string> notes; // lines for the screen, in code page 437
};

struct material_paths {
    std::string obj;             // the model, as the system names it
    std::string vrml;            // the scene
    std::string scene_directory; // where the scene really goes (absolute; empty: unknown)
    std::string scene_name;      // its name there
    bool flipped = true;         // the texture points are written with v as 1 - v
    bool has_texture_points;     // the model has texture points
};

// Reads the libraries, and for an active scene looks at (and converts) the textures.
material_scene plan_material_scene(const material_groups& groups, const material_paths& paths);

// The path from the directory `from` to `to`, both absolute and without "." or "..".
std::string relative_path(const std::string& from, const std::string& to);

// The lines inside a Material node, from an MTL material.
struct mtl_material;
std::vector<std::string> material_fields(const mtl_material& material);

// The lines inside a TextureTransform node that makes the texture fall as the map's
// options say on texture points written with v as 1 - v (`flipped`) or as it is;
// none when the texture needs no transform.
struct texture_map;
std::vector<std::string> texture_transform_fields(const texture_map& map, bool flipped);

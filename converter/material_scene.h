// The form of a model's scene, and how each material group looks in it. The scene
// takes the model's own form when the model says how it looks: some group names a
// material that a readable MTL library defines, or some point carries a colour. It
// then has a Shape for each part of each group (the faces with normals and those
// without), each with its own lists. Every other model is written as it always was,
// in the template's form, with the one typed texture on every face.
#pragma once
#include "converter/material_groups.h"

#include <string>
#include <vector>

// The look of one group's Shapes.
struct shape_look {
    bool from_library = false; // else the template's white material and typed texture
    std::vector<std::string> material_fields;  // the lines inside Material { }
    bool textured = false;                     // an ImageTexture (the typed one unless
                                               // from_library; see shows_texture)
    std::string url;                           // its url's content: UTF-8, escaped
    bool clamp = false;                        // the texture is not repeated
    std::vector<std::string> transform_fields; // inside TextureTransform { }; none
    std::string point_colour; // what a point without a colour shows in a Shape with
                              // colours: the material's diffuse colour, as text
};

struct material_scene {
    bool active = false;            // the model's own form; else the template's
    std::vector<shape_look> looks;  // by group
    bool textures = true;           // any ImageTexture at all (not with --no-textures)
    bool texture_points = true;     // the texture point list and texCoordIndex written
    bool colours = false;           // some of the model's points carry a colour
    int32_t materials = 0;          // groups whose material a library defines
    std::vector<std::string> notes; // lines for the screen, in code page 437
    // The notes of what was not used (a library, a texture), each whole and in UTF-8
    // without its leading blank, for scripts: "texture not found, url kept: NAME".
    std::vector<std::string> unused;
    // With --gather, the typed texture's url in the folder beside the scene (the
    // content of a VRML string, escaped); empty when the typed url stands.
    std::string typed_url;
};

struct material_paths {
    std::string obj;             // the model, as the system names it
    std::string vrml;            // the scene
    std::string scene_directory; // where the scene really goes (absolute; empty: unknown)
    std::string scene_name;      // its name there
    bool flipped = true;         // the texture points are written with v as 1 - v
    bool has_texture_points;     // the model has texture points
    int64_t coloured_points = 0; // points of the model with a colour
    bool batch = false;          // a batch run, which nobody watches
    bool textures = true;        // textures at all; false with --no-textures
    bool gather = false;         // every image the scene names into its folder (--gather)
    std::string typed_url;       // the typed texture's url as the scene has it (UTF-8, not
                                 // escaped; relative to the scene), for --gather
};

// Reads the libraries, and for an active scene looks at (and converts) the textures;
// with --gather it also looks at the typed texture the scene shows, in either form.
material_scene plan_material_scene(const material_groups& groups, const material_paths& paths);

// Whether a Shape of `look` shows its texture. A library's map always does (VRML
// combines it with the Shape's colours by its lighting rules); the typed texture
// never covers colours: it shows neither on a Shape with colours nor anywhere in a
// model with colours and no texture points.
bool shows_texture(const material_scene& scene, const shape_look& look, bool shape_coloured);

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

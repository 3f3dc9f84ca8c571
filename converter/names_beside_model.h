// The names of a window started with the model's name, which has a directory (a
// launcher's "Open with" gives a full path; a shell may give "models/cube.obj"): the
// typed texture and scene names are taken against the model's directory, so that the
// scene lands beside its model and its url finds the texture there, not in the
// directory the program happens to work in. Names are code page 437 text as typed;
// "/" and "\" both separate directories, as in every typed name.
#pragma once
#include <functional>
#include <string>
#include <string_view>

// The directory part of a typed name, its last separator included ("models/" of
// "models/cube.obj"); empty when it has none.
std::string_view directory_part(std::string_view name);

// The scene's name taken against the model's directory: the model's directory part
// before it; unchanged when the model has no directory or the scene's name is empty
// or absolute.
std::string scene_beside_model(std::string_view model, std::string_view scene);

// The absolute system path (UTF-8) of a typed name, its links followed as far as it
// exists: how texture_url_beside_model finds the directories.
using resolve_typed_name = std::function<std::string(const std::string& typed)>;

// The url of the texture typed as `texture`, taken against the model's directory,
// for the scene typed as `scene`. Empty when the typed texture name is the url as it
// stands: the model has no directory, either name is empty, the texture's is
// absolute, or the scene lands in the model's directory (its name has no directory
// of its own). Otherwise the path from the scene's directory to the texture beside
// the model (UTF-8, "/" between directories), or the texture's absolute path when
// `resolve` cannot place the scene.
std::string texture_url_beside_model(std::string_view model, std::string_view texture,
                                     std::string_view scene, const resolve_typed_name& resolve);

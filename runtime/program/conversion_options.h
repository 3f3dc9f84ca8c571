// What the command line asks of the conversion beyond the three names: the points'
// scale and axes, a scene without textures, the images gathered beside the scene,
// and whether a window run was started with the model's name. One record, filled
// from the command line before the program thread starts and only read after that.
#pragma once

struct conversion_options {
    // --scale FACTOR: every point multiplied by it; above 0 and within single
    // precision's normal range, 1 when not given (the points copied as they are).
    double scale = 1;
    // --z-up: the model's Z axis points up; the scene turns it to VRML's Y axis.
    bool z_up = false;
    // --no-textures: every colour and material, but no ImageTexture, TextureTransform,
    // texCoord or texCoordIndex, for readers that take no textures.
    bool no_textures = false;
    // --gather: every image the scene names copied (or converted) into
    // SCENE_textures/ beside the scene, the urls naming them there.
    bool gather = false;
    // A window started with the model's name (a launcher's "Open with", a shell):
    // the typed texture and scene names are taken against the model's directory, and
    // the end of the run says where the scene was written.
    bool started_with_model = false;
};

// Whether the points are written other than as the model has them: a scale other
// than 1, or turned axes. Without either they are copied byte for byte.
inline bool points_transformed(const conversion_options& options) {
    return options.scale != 1 || options.z_up;
}

// Sets the record for the run; before the program thread starts.
void set_conversion_options(const conversion_options& options);

// The run's record (all defaults until set).
const conversion_options& requested_conversion();

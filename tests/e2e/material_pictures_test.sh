#!/usr/bin/env bash
# Scenes of models with several materials look like the models. For each model in
# tests/pictures/models, view3dscene renders the OBJ file (which it reads with its MTL
# library and textures) and the scene, both from their default viewpoints at 800x600,
# and at most 1% of the model's pixels may differ (picture_diff). Where view3dscene
# cannot be shown the OBJ file as the scene should look, the model comes with a
# reference copy (NAME.reference.obj) that it renders instead: the TIF map saved as a
# PNG, and the faces without a material given the look that a scene without materials
# gives them. tovrmlx3d must read every scene without a complaint. Then scenes made
# wrong on purpose (a wrong texture, wrong colours, a texture upside down) must fail the
# same check, so that it is known to see such faults.
#
# The scenes are converted by the program in batch mode, with typed.png typed as the
# texture. With --expected they are instead the scenes written by hand beside the
# models (NAME.expected.wrl, and the PNG of a TIF map made here), which checks the test
# and the models themselves. PICTURES_KEEP=DIR keeps the pictures and the scenes there.
# By hand, from the top of the tree:
#   QUILLFORM=build/release/quillform PICTURE_DIFF=build/release/tests/pictures/picture_diff \
#       tests/e2e/material_pictures_test.sh [--expected]
source "$(dirname "$0")/lib.sh"
pictures=$(cd "$(dirname "$0")/../pictures" && pwd)
source "$pictures/pictures.sh"
mode=converted
[ "${1:-}" = --expected ] && mode=expected
[ -x "${PICTURE_DIFF:-}" ] || fail "PICTURE_DIFF does not name the picture_diff program"
[ "$mode" = expected ] || [ -x "${QUILLFORM:-}" ] || fail "QUILLFORM does not name the program"
# Both are run from the models' folders.
PICTURE_DIFF=$(readlink -f "$PICTURE_DIFF")
[ "$mode" = expected ] || QUILLFORM=$(readlink -f "$QUILLFORM")

cd "$work"
mkdir images
"$pictures/make_textures.sh" images

# The scene of a model in its own directory: NAME.wrl beside NAME.obj.
make_scene() { # model
    local model=$1 status=0 map
    if [ "$mode" = converted ]; then
        env -u DISPLAY "$QUILLFORM" --batch "$model.obj" typed.png "$model.wrl" \
            > "$model.convert.out" 2> "$model.convert.log" || status=$?
        [ "$status" = 0 ] || fail "$model: conversion status $status; $(cat "$model.convert.log")"
        return 0
    fi
    cp "$model.expected.wrl" "$model.wrl"
    # What the program does with a map that VRML viewers cannot read.
    for map in *.tif; do
        mkdir -p "${model}_textures"
        convert "$map" "PNG32:${model}_textures/${map%.tif}.png"
    done
}

start_x bare
# Every model is checked, each in a subshell, so that one run shows every model's figures.
failed=()
models=(textures colours unassigned tif)
for model in "${models[@]}"; do
    mkdir "$model"
    cp "$pictures/models/$model/"* images/* "$model/"
    (
        cd "$model"
        shopt -s nullglob
        make_scene "$model"
        check_scene_reads "$model.wrl"
        reference="$model.obj"
        [ -f "$model.reference.obj" ] && reference="$model.reference.obj"
        render_picture "$reference" model.png
        render_picture "$model.wrl" scene.png
        status=0
        figures=$(compare_renderings model.png scene.png difference.png) || status=$?
        echo "$model ($mode): $figures"
        [ "$status" = 0 ] || fail "$model: the scene does not look like the model: $figures"
        pixels=$(sed -E 's/^model pixels ([0-9]+),.*/\1/' <<< "$figures")
        [ "$pixels" -ge 20000 ] || fail "$model: the model shows in only $pixels pixels"
    ) || failed+=("$model")
done
[ ${#failed[@]} -eq 0 ] || fail "these scenes do not pass: ${failed[*]}"

# A scene made wrong on purpose in a copy of the model's directory must fail the check.
# The change is a sed script on the scene, or a command run in the copy.
expect_difference() { # model, what, sed script or "run", command...
    local model=$1 what=$2 status=0 figures
    rm -rf wrong
    cp -r "$model" wrong
    cd wrong
    if [ "$3" = run ]; then
        shift 3
        "$@"
    else
        sed -E "$3" "$model.wrl" > changed.wrl
        ! cmp -s changed.wrl "$model.wrl" || fail "$model, $what: the scene did not change"
        mv changed.wrl "$model.wrl"
    fi
    render_picture "$model.wrl" wrong.png any
    figures=$(compare_renderings model.png wrong.png) || status=$?
    echo "$model with $what: $figures"
    [ "$status" = 1 ] || fail "$model with $what: the check did not see it: $figures"
    cd ..
}
flip_texture_folder() { # folder: every PNG in it turned upside down
    local png
    for png in "$1"/*.png; do convert "$png" -flip "$png"; done
}
expect_difference textures "a wrong texture" 's/url "picture.png"/url "photo.jpg"/'
expect_difference colours "every colour green" \
    's/diffuseColor [-+0-9.eE]+ [-+0-9.eE]+ [-+0-9.eE]+/diffuseColor 0.2 0.7 0.3/'
expect_difference unassigned "the typed texture upright" 's/typed\.png/typed_flipped.png/'
expect_difference tif "the converted map upside down" run flip_texture_folder tif_textures

if [ -n "${PICTURES_KEEP:-}" ]; then
    mkdir -p "$PICTURES_KEEP"
    cp -r "${models[@]}" "$PICTURES_KEEP/"
fi
echo "material pictures test passed ($mode scenes)"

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
# With --own-form the models are instead those whose look the model's own form must keep
# (each with one material, or smooth normals, or what MeshLab writes, or vertex colours),
# taken from Debian's packages: bouncy's farmer.obj (five colours, smooth v//vn faces),
# lazpaint-qt5's greek_vase.obj (one material with a JPEG map), stellarium-data's asteroid
# 243ida_MLfix.obj (MeshLab's export: one PNG map, "Tr 1"), and a torus with a colour at
# every point (tests/pictures/models/vertex_colours). view3dscene cannot read "v x y z r g
# b", so the torus's reference is Assimp's export of it as X3D, with the scene's white
# material put in place of Assimp's own (only the colours and the shape are compared).
#
# The scenes are converted by the program in batch mode, with typed.png typed as the
# texture. With --expected they are instead the scenes written by hand beside the
# models (NAME.expected.wrl, and the PNG of a TIF map made here), or, for the models of
# --own-form, the scenes of the model's own form that tests/e2e/readers_model.py writes
# from the OBJ and MTL files; this checks the test and the models themselves.
# PICTURES_KEEP=DIR keeps the pictures and the scenes there.
# By hand, from the top of the tree:
#   QUILLFORM=build/release/quillform PICTURE_DIFF=build/release/tests/pictures/picture_diff \
#       tests/e2e/material_pictures_test.sh [--own-form] [--expected]
source "$(dirname "$0")/lib.sh"
pictures=$(cd "$(dirname "$0")/../pictures" && pwd)
source "$pictures/pictures.sh"
mode=converted set=materials
for argument in "$@"; do
    case "$argument" in
    --expected) mode=expected ;;
    --own-form) set=own-form ;;
    *) fail "usage: material_pictures_test.sh [--own-form] [--expected]" ;;
    esac
done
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
    if [ "$set" = own-form ]; then
        /usr/bin/python3 "$pictures/../e2e/readers_model.py" scene "$model.obj" typed.png "$model.wrl" ||
            fail "$model: readers_model.py scene"
        return 0
    fi
    cp "$model.expected.wrl" "$model.wrl"
    # What the program does with a map that VRML viewers cannot read.
    for map in *.tif; do
        mkdir -p "${model}_textures"
        convert "$map" "PNG32:${model}_textures/${map%.tif}.png"
    done
}

# A file of a Debian package: where scripts/install_deps.sh test took it out of the
# package's .deb (build/debian-models/PACKAGE), else where the installed package has it.
debian_file() { # package path
    local extracted="$pictures/../../build/debian-models/$1$2"
    if [ -f "$extracted" ]; then echo "$extracted"; elif [ -f "$2" ]; then echo "$2"; else
        fail "$2 of $1 is missing: scripts/install_deps.sh test"
    fi
}
# Puts a model of --own-form and what it needs into its folder, as NAME.obj.
place_own_form_model() { # model
    local model=$1 file
    case "$model" in
    "farmer")
        for file in farmer.obj farmer.mtl; do
            cp "$(debian_file bouncy "/usr/share/games/bouncy/data/$file")" "$model/"
        done
        ;;
    "greek_vase")
        for file in greek_vase.obj greek_vase.mtl greek_vase.jpg; do
            cp "$(debian_file lazpaint-qt5 "/usr/share/lazpaint/models/$file")" "$model/"
        done
        ;;
    "243ida")
        for file in 243ida_MLfix.obj 243ida_MLfix.obj.mtl 243ida.png; do
            cp "$(debian_file stellarium-data "/usr/share/stellarium/models/$file")" "$model/"
        done
        mv "$model/243ida_MLfix.obj" "$model/243ida.obj"
        ;;
    "vertex_colours")
        cp "$pictures/models/$model/"* "$model/"
        # The reference: Assimp's reading of the colours, as X3D, which view3dscene renders
        # (it renders no PLY, and glTF with other lighting). Assimp gives its shape a grey
        # material and an empty texture; the scene's white material of a model without
        # a library takes their place.
        assimp export "$model/$model.obj" "$model/assimp.x3d" > "$model/assimp.log" 2>&1 ||
            fail "assimp export $model: $(cat "$model/assimp.log")"
        grep -q '<ColorRGBA color=' "$model/assimp.x3d" || fail "assimp kept no colours of $model"
        sed -E "s|<Material [^>]*/>|<Material diffuseColor='1 1 1' specularColor='0.8 0.8 0.8'/>|; s|<ImageTexture/>||" \
            "$model/assimp.x3d" > "$model/$model.reference.x3d"
        ;;
    esac
}
# The number of a picture's pixels that are coloured (channels apart by more than 0.2):
# a model drawn in shades of grey, or black on the dark background, has none.
coloured_pixels() { # picture.png
    convert "$1" -alpha off -fx '(max(r, max(g, b)) - min(r, min(g, b)) > 0.2) ? 1 : 0' \
        -format '%[fx:round(mean * w * h)]' info:
}

start_x bare
# Every model is checked, each in a subshell, so that one run shows every model's figures.
failed=()
models=(textures colours unassigned tif)
[ "$set" = own-form ] && models=(farmer greek_vase 243ida vertex_colours)
for model in "${models[@]}"; do
    mkdir "$model"
    if [ "$set" = own-form ]; then
        place_own_form_model "$model"
        cp images/typed.png "$model/"
    else
        cp "$pictures/models/$model/"* images/* "$model/"
    fi
    (
        cd "$model"
        shopt -s nullglob
        make_scene "$model"
        check_scene_reads "$model.wrl"
        reference="$model.obj"
        [ -f "$model.reference.obj" ] && reference="$model.reference.obj"
        [ -f "$model.reference.x3d" ] && reference="$model.reference.x3d"
        if [ "$set" = own-form ]; then
            # view3dscene's word on the models themselves is shown, not fatal: it warns
            # that 243ida's library gives Ns 0, which it passes over as the scene does.
            render_picture "$reference" model.png any
            [ ! -s model.png.warnings ] || echo "$model: view3dscene on the model: $(head -n 2 model.png.warnings)"
        else
            render_picture "$reference" model.png
        fi
        render_picture "$model.wrl" scene.png
        status=0
        figures=$(compare_renderings model.png scene.png difference.png) || status=$?
        echo "$model ($mode): $figures"
        [ "$status" = 0 ] || fail "$model: the scene does not look like the model: $figures"
        pixels=$(sed -E 's/^model pixels ([0-9]+),.*/\1/' <<< "$figures")
        [ "$pixels" -ge 20000 ] || fail "$model: the model shows in only $pixels pixels"
        if [ "$model" = vertex_colours ]; then
            coloured=$(coloured_pixels scene.png)
            [ "$coloured" -ge $((pixels / 2)) ] ||
                fail "$model: only $coloured of the $pixels pixels of the scene are coloured"
        fi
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
# A scene made without its Normal lists: the viewer's own normals, faceted.
drop_normals() { # scene.wrl
    tr -d '\r' < "$1" | awk '/^normal( Normal)?$/ || /^normal Normal \{/ { skip = 1 }
        skip { if ($0 ~ /^\}$/) skip = 0; next }
        /^normalIndex \[/ { list = 1 } list { if ($0 ~ /^\]$/) list = 0; next } { print }' > faceted.wrl
    ! cmp -s faceted.wrl <(tr -d '\r' < "$1") || fail "$1 has no normals to drop"
    mv faceted.wrl "$1"
}
# A scene whose Color lists give b g r for r g b.
reverse_colours() { # scene.wrl
    tr -d '\r' < "$1" | awk '/^color( Color)?$/ || /^color Color \{/ { list = 1 }
        list && /^[-+0-9.eE]+ [-+0-9.eE]+ [-+0-9.eE]+,?$/ { sub(/,$/, ""); print $3 " " $2 " " $1 ","; next }
        list && /^\]$/ { list = 0 } { print }' > turned.wrl
    ! cmp -s turned.wrl <(tr -d '\r' < "$1") || fail "$1 has no colours to turn"
    mv turned.wrl "$1"
}
if [ "$set" = own-form ]; then
    expect_difference farmer "no normals (faceted)" run drop_normals farmer.wrl
    expect_difference greek_vase "the template's white material" \
        's/^diffuseColor .*/diffuseColor 1 1 1/; s/^url ".*"/url "typed.png"/'
    expect_difference 243ida "Tr 1 taken as transparency" 's/^diffuseColor (.*)$/diffuseColor \1 transparency 1/'
    expect_difference vertex_colours "the colours turned (r g b as b g r)" run reverse_colours vertex_colours.wrl
else
    expect_difference textures "a wrong texture" 's/url "picture.png"/url "photo.jpg"/'
    expect_difference colours "every colour green" \
        's/diffuseColor [-+0-9.eE]+ [-+0-9.eE]+ [-+0-9.eE]+/diffuseColor 0.2 0.7 0.3/'
    expect_difference unassigned "the typed texture upright" 's/typed\.png/typed_flipped.png/'
    expect_difference tif "the converted map upside down" run flip_texture_folder tif_textures
fi

if [ -n "${PICTURES_KEEP:-}" ]; then
    mkdir -p "$PICTURES_KEEP"
    cp -r "${models[@]}" "$PICTURES_KEEP/"
fi
echo "material pictures test passed ($set, $mode scenes)"

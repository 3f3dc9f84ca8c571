#!/usr/bin/env bash
# Scenes that every independent VRML reader takes. Four models are converted in batch
# mode: the example cube (a scene of the template form), Debian assimp-testmodels'
# spider.obj (four textured materials), Debian stellarium-data's Sterngarten (21
# materials, 15 maps) and a small two-colour part without texture points (a board
# designer's model, tests/e2e/readers_part.obj); the last three are scenes of the model's
# own form. Each scene is opened in every reader, headless: tovrmlx3d and view3dscene,
# Coin (FreeCAD's scene graph, through pivy), VTK's importer, MeshLab (meshlabserver),
# Blender's X3D/VRML add-on, three.js's VRMLLoader, x3d-tidy (X_ITE), and KiCad 6's VRML
# plugin for the scenes without texture indices (which KiCad rejects). Each reader must
# see the model's shapes, with their colours and textures, and in the model's own form
# its bounding box and the points each Shape uses (readers_probe.py says what each reader
# tells; the facts come from the OBJ and MTL files themselves, readers_model.py).
# Then scenes spoiled on purpose must fail every reader's check, so that each is known to
# see such faults.
#
#   readers_test.sh             the scenes the program converts
#   readers_test.sh --expected  the scenes of the model's own form written by
#                               readers_model.py (the cube's by the program, whose
#                               template form stays as it is): checks the test itself
#   readers_test.sh --kicad     KiCad's check alone: the part loads, a textured scene not;
#                               the spider's and Sterngarten's scenes written with
#                               --no-textures load, with their colours
# READERS=list limits the readers (names as in readers_lib.sh); READERS_KEEP=DIR keeps the
# scenes and the readers' reports there. By hand, from the top of the tree (a display is
# started here):
#   QUILLFORM=build/release/quillform tests/e2e/readers_test.sh [--expected | --kicad]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../pictures/pictures.sh"
source "$(dirname "$0")/readers_lib.sh"
mode=converted
case "${1:-}" in
--expected) mode=expected ;;
--kicad) mode=kicad ;;
"") ;;
*) fail "usage: readers_test.sh [--expected | --kicad]" ;;
esac
[ -x "${QUILLFORM:-}" ] || fail "QUILLFORM does not name the program"
QUILLFORM=$(readlink -f "$QUILLFORM")
read -r -a readers <<< "${READERS:-${readers_all[*]}}"

testmodels=/usr/share/assimp/models/OBJ
scenery=/usr/share/stellarium/scenery3d/Sterngarten
for file in "$testmodels/spider.obj" "$scenery/Sterngarten_Wien_innerArea.obj"; do
    [ -f "$file" ] || fail "$file is missing: scripts/install_deps.sh test"
done

cd "$work"
mkdir blender-home
# Each model in a folder of its own, where its scene is written: name, then its files
# (a folder is linked, not copied).
place_model() { # name files...
    local name=$1 file
    shift
    mkdir "$name"
    for file in "$@"; do
        if [ -d "$file" ]; then ln -s "$file" "$name/"; else cp "$file" "$name/"; fi
    done
}
place_model cube "$(dirname "$QUILLFORM")/cube.obj" "$(dirname "$QUILLFORM")/cube.jpg"
place_model spider "$testmodels"/spider.{obj,mtl} "$testmodels"/{SpiderTex,wal67ar_small,wal69ar_small,drkwood2,engineflare1}.jpg
place_model sterngarten "$scenery"/Sterngarten_Wien_innerArea.{obj,mtl} "$scenery/Sterngarten_Wien_innerArea"
place_model part "$readers_e2e"/readers_part.{obj,mtl}
declare -A model_of=([cube]=cube.obj [spider]=spider.obj
    [sterngarten]=Sterngarten_Wien_innerArea.obj [part]=readers_part.obj)

# The scene of a model: NAME/NAME.wrl, converted with typed.jpg as the texture, or, with
# --expected, written in the model's own form (the cube's template form by the program).
make_scene() { # name
    local name=$1 model=${model_of[$1]} status=0
    if [ "$mode" = expected ] && [ "$name" != cube ]; then
        "$readers_python" "$readers_e2e/readers_model.py" scene "$name/$model" typed.jpg "$name/$name.wrl" ||
            fail "readers_model.py scene $name"
    else
        local texture=typed.jpg
        [ "$name" = cube ] && texture=cube.jpg
        (cd "$name" && env -u DISPLAY "$QUILLFORM" --batch "$model" "$texture" "$name.wrl") \
            > "$name.convert.out" 2> "$name.convert.log" || status=$?
        [ "$status" = 0 ] || fail "$name: conversion status $status; $(cat "$name.convert.log")"
    fi
    model_facts "$name/$model" "$([ "$name" = cube ] && echo cube.jpg || echo typed.jpg)" "$name/facts.json"
}

# The scene of a model written with --no-textures: NAME/bare.wrl.
make_bare_scene() { # name
    local name=$1 status=0
    (cd "$name" && env -u DISPLAY "$QUILLFORM" --batch --no-textures "${model_of[$name]}" typed.jpg bare.wrl) \
        > "$name.bare.out" 2> "$name.bare.log" || status=$?
    [ "$status" = 0 ] || fail "$name --no-textures: conversion status $status; $(cat "$name.bare.log")"
    [ ! -s "$name.bare.log" ] || fail "$name --no-textures: $(cat "$name.bare.log")"
    ! grep -Eq 'texCoord|ImageTexture|TextureTransform' "$name/bare.wrl" ||
        fail "$name --no-textures: the scene has textures"
}

# A spoiled copy of the part's scene: the leads' colour green and one point moved far out;
# and of the cube's: its texture missing. Every reader's check must fail on one of them.
spoil_scenes() {
    mkdir -p spoiled_part spoiled_cube
    cp part/readers_part.* part/facts.json spoiled_part/
    tr -d '\r' < part/part.wrl | sed -E '0,/^diffuseColor 0\.8 0\.8 0\.82/s//diffuseColor 0.2 0.7 0.3/' |
        awk '!moved && /^-?[0-9.]+ -?[0-9.]+ -?[0-9.]+,$/ { print "40 40 40,"; moved = 1; next } { print }' \
        > spoiled_part/part.wrl
    ! cmp -s <(tr -d '\r' < part/part.wrl) spoiled_part/part.wrl || fail "the part's scene did not change"
    grep -q 'diffuseColor 0.2 0.7 0.3' spoiled_part/part.wrl || fail "the part's colour was not spoiled"
    cp cube/cube.obj cube/facts.json spoiled_cube/
    sed 's/url "cube.jpg"/url "nothing.jpg"/' cube/cube.wrl > spoiled_cube/cube.wrl
    ! cmp -s cube/cube.wrl spoiled_cube/cube.wrl || fail "the cube's scene did not change"
}

start_x bare
failures=()
# One reader's check of one scene, with its figures on one line; a failure is kept.
expect_pass() { # reader name
    local problems status=0
    problems=$(reader_check "$1" "$2/$2.wrl" "$2/facts.json") || status=$?
    if [ "$status" = 0 ] && [ -z "$problems" ]; then
        echo "pass: $1 reads $2 ($mode)"
    else
        echo "FAIL: $1 reads $2 ($mode): $problems"
        failures+=("$1 $2")
    fi
}
expect_failure() { # reader name what
    local problems status=0
    problems=$(reader_check "$1" "$2/${2#spoiled_}.wrl" "$2/facts.json") || status=$?
    if [ "$status" != 0 ]; then
        echo "pass: $1 sees $3: $(head -c 300 <<< "$problems")"
    else
        echo "FAIL: $1 does not see $3"
        failures+=("$1 $2")
    fi
}

if [ "$mode" = kicad ]; then
    # The part has no texture indices and loads; the spider's scene has them and must not:
    # the check that --no-textures scenes will be held to.
    make_scene part
    make_scene spider
    problems=$(kicad_check part/part.wrl part/readers_part.obj) ||
        fail "KiCad does not load the part: $problems"
    echo "pass: kicad loads the part with its colours"
    problems=$(kicad_check spider/spider.wrl spider/spider.obj) &&
        fail "KiCad loads the spider's textured scene, which it should reject"
    echo "pass: kicad rejects the spider's textured scene: $problems"
    # Written without textures, the textured models load with every Shape's colour.
    for name in spider sterngarten; do
        make_bare_scene "$name"
        problems=$(kicad_check "$name/bare.wrl" "$name/${model_of[$name]}") ||
            fail "KiCad does not load the $name scene written with --no-textures: $problems"
        echo "pass: kicad loads the $name scene written with --no-textures, with its colours"
    done
    echo "readers test passed (kicad)"
    exit 0
fi

for name in cube spider sterngarten part; do
    make_scene "$name"
    for reader in "${readers[@]}"; do
        # KiCad rejects every face set with texture indices: only the part is for it.
        [ "$reader" = kicad ] && [ "$name" != part ] && continue
        expect_pass "$reader" "$name"
    done
done

spoil_scenes
for reader in "${readers[@]}"; do
    if [ "$reader" = view3dscene ]; then
        expect_failure "$reader" spoiled_cube "a missing texture"
    else
        expect_failure "$reader" spoiled_part "a colour changed and a point moved"
    fi
done

if [ -n "${READERS_KEEP:-}" ]; then
    mkdir -p "$READERS_KEEP"
    cp -r cube spider part spoiled_part spoiled_cube report.* "$READERS_KEEP/" 2>/dev/null || true
    cp sterngarten/*.wrl sterngarten/facts.json "$READERS_KEEP/" 2>/dev/null || true
fi
[ ${#failures[@]} -eq 0 ] || fail "${#failures[@]} checks failed: ${failures[*]}"
echo "readers test passed ($mode scenes)"

#!/usr/bin/env bash
# The options of the scene as a viewer shows them, with view3dscene at 800x600 from
# the default viewpoint (tests/pictures/pictures.sh), on Debian assimp-testmodels'
# spider.obj (four textured materials, a normal at nearly every corner):
# - --z-up: a Z-up copy of the spider (every point and normal given the quarter turn
#   that lays Y-up onto Z-up, (x, y, z) to (x, -z, y)) converted with --z-up looks as
#   the spider's own scene does, upright, lit from the same side; without --z-up it
#   does not (the test sees a model lying on its side).
# - --gather: the spider with its maps in folders around it (../textures/, one map a
#   TGA; the four maps its faces use), and the example cube with its typed texture, converted with --gather and their
#   scenes' folders moved elsewhere: each renders without a warning (every image found)
#   as its scene does in place without --gather; a scene moved without --gather loses
#   its images (view3dscene warns).
# tovrmlx3d reads every scene without a complaint, and one written with --no-textures. PICTURES_KEEP=DIR keeps the pictures.
# By hand, from the top of the tree:
#   QUILLFORM=build/release/quillform PICTURE_DIFF=build/release/tests/pictures/picture_diff \
#       tests/e2e/scene_options_pictures_test.sh
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../pictures/pictures.sh"
[ -x "${PICTURE_DIFF:-}" ] || fail "PICTURE_DIFF does not name the picture_diff program"
[ -x "${QUILLFORM:-}" ] || fail "QUILLFORM does not name the program"
PICTURE_DIFF=$(readlink -f "$PICTURE_DIFF")
QUILLFORM=$(readlink -f "$QUILLFORM")
testmodels=/usr/share/assimp/models/OBJ
[ -f "$testmodels/spider.obj" ] || fail "$testmodels/spider.obj is missing: scripts/install_deps.sh test"
spider_maps=(SpiderTex wal67ar_small wal69ar_small drkwood2 engineflare1)

convert_scene() { # label arguments...
    local label=$1 status=0
    shift
    env -u DISPLAY "$QUILLFORM" --batch "$@" > "$work/$label.out" 2> "$work/$label.err" || status=$?
    [ "$status" = 0 ] || fail "$label: conversion status $status: $(cat "$work/$label.err")"
    check_scene_reads "${@: -1}"
}

cd "$work"
start_x bare

# --z-up.
mkdir upright
cp "$testmodels/spider.obj" "$testmodels/spider.mtl" upright/
for map in "${spider_maps[@]}"; do cp "$testmodels/$map.jpg" upright/; done
# The Z-up copy: every point and normal turned, all else as it is.
awk '($1 == "v" || $1 == "vn") && NF >= 4 { printf "%s %s %.9g %s\n", $1, $2, -$4, $3; next }
     { print }' upright/spider.obj > upright/spider_z_up.obj
[ "$(grep -c '^v ' upright/spider_z_up.obj)" = "$(grep -c '^v ' upright/spider.obj)" ] ||
    fail "the Z-up copy lost points"
(cd upright && convert_scene y_up spider.obj typed.jpg spider.wrl)
(cd upright && convert_scene z_up --z-up spider_z_up.obj typed.jpg stood_up.wrl)
(cd upright && convert_scene lying spider_z_up.obj typed.jpg lying.wrl)
# (and tovrmlx3d reads the scene written without textures too)
(cd upright && convert_scene bare --no-textures spider.obj typed.jpg bare.wrl)
render_picture upright/spider.wrl upright.png
render_picture upright/stood_up.wrl stood_up.png
render_picture upright/lying.wrl lying.png
figures=$(compare_renderings upright.png stood_up.png) ||
    fail "--z-up: the Z-up copy does not look as the spider: $figures"
echo "pass: --z-up stands the Z-up copy up as the spider: $figures"
figures=$(compare_renderings upright.png lying.png) &&
    fail "the Z-up copy without --z-up looks as the spider: the test sees nothing: $figures"
echo "pass: without --z-up the copy lies on its side: $figures"

# --gather: the spider's maps around it, one of them a TGA, which is converted.
mkdir -p spread/models spread/textures spread/maps spread/out
cp "$testmodels/spider.obj" spread/models/
for map in "${spider_maps[@]}"; do cp "$testmodels/$map.jpg" spread/textures/; done
convert spread/textures/drkwood2.jpg spread/maps/drkwood2.tga
# Its library names each map ".\NAME.jpg": now "..\textures\NAME.jpg", the wood a TGA in
# ../maps/ instead.
sed -e 's#map_Kd \.\\#map_Kd ..\\textures\\#' -e 's#textures\\drkwood2\.jpg#../maps/drkwood2.tga#' \
    -e 's#\.\.\\\.\./maps#../maps#' "$testmodels/spider.mtl" > spread/models/spider.mtl
grep -qx 'map_Kd \.\./maps/drkwood2\.tga' spread/models/spider.mtl || fail "the spread library"
grep -qxF 'map_Kd ..\textures\SpiderTex.jpg' spread/models/spider.mtl || fail "the spread library"
(cd spread && convert_scene in_place models/spider.obj typed.jpg out/spider.wrl)
render_picture spread/out/spider.wrl in_place.png
(cd spread && convert_scene gathered --gather models/spider.obj typed.jpg out/gathered.wrl)
grep -qx ' textures gathered: 4, in gathered_textures/' "$work/gathered.out" ||
    fail "--gather: $(grep texture "$work/gathered.out")"
# The example cube and the typed texture beside its scene.
mkdir -p cube/out
cp "$(dirname "$QUILLFORM")/cube.obj" cube/
cp "$(dirname "$QUILLFORM")/cube.jpg" cube/out/
(cd cube && convert_scene cube_in_place cube.obj cube.jpg out/cube.wrl)
render_picture cube/out/cube.wrl cube_in_place.png
(cd cube && convert_scene cube_gathered --gather cube.obj cube.jpg out/gathered.wrl)
# Each scene's folder, handed on: its scene and SCENE_textures/ moved elsewhere.
mkdir -p elsewhere/spider elsewhere/cube
mv spread/out/gathered.wrl spread/out/gathered_textures elsewhere/spider/
mv cube/out/gathered.wrl cube/out/gathered_textures elsewhere/cube/
rm -rf spread cube/out/cube.jpg
check_scene_reads elsewhere/spider/gathered.wrl
render_picture elsewhere/spider/gathered.wrl spider_moved.png
figures=$(compare_renderings in_place.png spider_moved.png) ||
    fail "--gather: the moved spider does not look as in place: $figures"
echo "pass: the gathered spider's folder, moved, renders with every texture: $figures"
render_picture elsewhere/cube/gathered.wrl cube_moved.png
figures=$(compare_renderings cube_in_place.png cube_moved.png) ||
    fail "--gather: the moved cube does not look as in place: $figures"
echo "pass: the gathered cube's folder, moved, renders with its texture: $figures"
# The scene without --gather, moved the same way, has lost its images.
mv cube/out/cube.wrl elsewhere/cube/
render_picture elsewhere/cube/cube.wrl cube_lost.png any
[ -s cube_lost.png.warnings ] || fail "a scene moved without --gather found its texture"
echo "pass: without --gather the moved scene loses its texture: $(head -n 1 cube_lost.png.warnings)"

if [ -n "${PICTURES_KEEP:-}" ]; then
    mkdir -p "$PICTURES_KEEP"
    cp ./*.png "$PICTURES_KEEP/"
fi
echo "scene options pictures test passed"

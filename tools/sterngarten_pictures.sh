#!/usr/bin/env bash
# The Sterngarten scene of Debian's stellarium-data (an open-air planetarium exported
# with 21 materials and 15 JPEG and PNG maps) as its OBJ file and as the converted scene,
# both rendered by view3dscene from their default viewpoints at 800x600. Prints the
# share of the model's pixels that differ (picture_diff: a pixel differs when a channel
# moves by more than 25 of 255, or when only one picture shows the model) and writes the two pictures side by side to
# docs/sterngarten.jpg for the README; fails when more than 1% differ. The package is
# large (246 MB); `scripts/install_deps.sh test` installs it, since the readers' test and
# the picture test read it too. This runs by hand, not from ./test.sh.
# Usage: tools/sterngarten_pictures.sh [--scene SCENE.wrl] [--keep DIR]
#   --scene  show this scene instead of converting (its urls relative to the OBJ file's
#            folder, as the converted scene has them)
#   --keep   keep the pictures, the difference mask and the scene in DIR
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/tests/pictures/pictures.sh"
scene_given="" keep=""
while [ $# -gt 0 ]; do
    case "$1" in
    --scene) scene_given=$(readlink -f "$2") && shift 2 ;;
    --keep) mkdir -p "$2" && keep=$(cd "$2" && pwd) && shift 2 ;;
    *) fail "usage: tools/sterngarten_pictures.sh [--scene SCENE.wrl] [--keep DIR]" ;;
    esac
done
scenery=/usr/share/stellarium/scenery3d/Sterngarten
model=Sterngarten_Wien_innerArea
[ -f "$scenery/$model.obj" ] || fail "$scenery/$model.obj is missing: scripts/install_deps.sh test"

cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/build/release" --target quillform picture_diff -j"$(nproc)" > /dev/null ||
    fail "the build failed"
PICTURE_DIFF="$root/build/release/tests/pictures/picture_diff"

# A scratch copy: the scene and any folder of converted maps are written beside the model.
cd "$work"
mkdir sterngarten
cp -r "$scenery/$model.obj" "$scenery/$model.mtl" "$scenery/$model" sterngarten/
cd sterngarten
if [ -n "$scene_given" ]; then
    cp "$scene_given" Sterngarten.wrl
else
    status=0
    "$root/build/release/quillform" --batch "$model.obj" texture.jpg Sterngarten.wrl \
        > convert.out 2> convert.log || status=$?
    [ "$status" = 0 ] || fail "the conversion failed with status $status: $(cat convert.log)"
fi
check_scene_reads Sterngarten.wrl

start_x bare
# Whatever view3dscene could not load is shown, not fatal: the figures tell its cost.
render_picture "$model.obj" model.png any
render_picture Sterngarten.wrl scene.png any
for picture in model.png scene.png; do
    [ ! -s "$picture.warnings" ] || echo "view3dscene warned for $picture: $(cat "$picture.warnings")"
done
status=0
figures=$(compare_renderings model.png scene.png difference.png) || status=$?
echo "Sterngarten: $figures"

# The README's picture: the model on the left, the scene on the right, half size.
convert model.png scene.png -resize 50% +append -strip -quality 85 "$root/docs/sterngarten.jpg"
echo "wrote $root/docs/sterngarten.jpg"
[ -z "$keep" ] || cp model.png scene.png difference.png Sterngarten.wrl "$keep/"
[ "$status" = 0 ] || fail "more than $picture_limit% of the model's pixels differ"

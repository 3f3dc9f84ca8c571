#!/usr/bin/env bash
# The greek vase of Debian's lazpaint-qt5 (one material with a JPEG map) and the farmer of
# Debian's bouncy (five colours, smooth normals), each as its OBJ file and as the scene,
# rendered by view3dscene from their default viewpoints at 800x600 as the picture test
# does. Prints the share of each model's pixels that differ and writes the pictures to
# docs/vase_farmer.jpg for the README: the vase above, the farmer below, the OBJ file on
# the left, the scene on the right, half size. Fails when more than 1% differ.
# The models come from the packages' .deb files, which `scripts/install_deps.sh test`
# takes them out of (build/debian-models/), or from the installed packages.
# Usage: tools/own_form_pictures.sh [--expected] [--keep DIR]
#   --expected  show the scenes of the model's own form that tests/e2e/readers_model.py
#               writes from the models, instead of converting them with the program
#   --keep      keep the pictures and the scenes in DIR
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/tests/pictures/pictures.sh"
expected="" keep=""
while [ $# -gt 0 ]; do
    case "$1" in
    --expected) expected=yes && shift ;;
    --keep) mkdir -p "$2" && keep=$(cd "$2" && pwd) && shift 2 ;;
    *) fail "usage: tools/own_form_pictures.sh [--expected] [--keep DIR]" ;;
    esac
done
# A file of a Debian package, taken out of its .deb or installed.
debian_file() { # package path
    local extracted="$root/build/debian-models/$1$2"
    if [ -f "$extracted" ]; then echo "$extracted"; elif [ -f "$2" ]; then echo "$2"; else
        fail "$2 of $1 is missing: scripts/install_deps.sh test"
    fi
}

cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/build/release" --target quillform picture_diff -j"$(nproc)" > /dev/null ||
    fail "the build failed"
PICTURE_DIFF="$root/build/release/tests/pictures/picture_diff"

cd "$work"
mkdir greek_vase farmer
for file in greek_vase.obj greek_vase.mtl greek_vase.jpg; do
    cp "$(debian_file lazpaint-qt5 "/usr/share/lazpaint/models/$file")" greek_vase/
done
for file in farmer.obj farmer.mtl; do
    cp "$(debian_file bouncy "/usr/share/games/bouncy/data/$file")" farmer/
done

start_x bare
status=0
for model in greek_vase farmer; do
    (
        cd "$model"
        if [ -n "$expected" ]; then
            /usr/bin/python3 "$root/tests/e2e/readers_model.py" scene "$model.obj" texture.jpg "$model.wrl" ||
                fail "readers_model.py scene $model"
        else
            converted=0
            "$root/build/release/quillform" --batch "$model.obj" texture.jpg "$model.wrl" \
                > convert.out 2> convert.log || converted=$?
            [ "$converted" = 0 ] || fail "$model: the conversion failed with status $converted: $(cat convert.log)"
        fi
        check_scene_reads "$model.wrl"
        # Whatever view3dscene could not load is shown, not fatal: the figures tell its
        # cost (the typed texture.jpg does not exist, so a scene that names it shows white).
        render_picture "$model.obj" model.png any
        render_picture "$model.wrl" scene.png any
        for picture in model.png scene.png; do
            [ ! -s "$picture.warnings" ] || echo "$model: view3dscene warned for $picture: $(head -n 1 "$picture.warnings")"
        done
        compared=0
        figures=$(compare_renderings model.png scene.png difference.png) || compared=$?
        echo "$model: $figures"
        [ "$compared" = 0 ]
    ) || status=1
done

# The README's picture: a row for each model, the model on the left, the scene on the right.
convert \( greek_vase/model.png greek_vase/scene.png +append \) \( farmer/model.png farmer/scene.png +append \) \
    -append -resize 50% -strip -quality 85 "$root/docs/vase_farmer.jpg"
echo "wrote $root/docs/vase_farmer.jpg"
[ -z "$keep" ] || cp -r greek_vase farmer "$keep/"
[ "$status" = 0 ] || fail "more than $picture_limit% of a model's pixels differ"

#!/usr/bin/env bash
# The VRML files proven by an independent reader. Models are converted in batch
# mode: the example cube, a model whose texture name holds a double quote, a
# backslash and an accented letter, a messy exported model (comments, groups,
# materials, smoothing groups, polygons, relative indices, faces without texture
# indices and faces with normals), models in their own form (two materials with a
# library, normals on some faces only, colours on some points only; one material
# with its map; colours without texture points), and every model of Debian's
# assimp-testmodels OBJ folder: each valid ASCII model with faces converts without
# --keep-going with status 0, and the others (no faces, UTF-16) fail naming the
# model. tovrmlx3d must read each scene without an error or a warning. Then
# view3dscene renders the converted cube, and the picture must show the texture's
# colours where the cube is; the same scene with its texture missing shows none,
# which proves that the check can fail.
source "$(dirname "$0")/lib.sh"
examples="$(dirname "$QUILLFORM")"
cd "$work"
cp "$examples/cube.obj" "$examples/cube.jpg" .
printf '%s\r\n' '# exported by a modelling tool' 'mtllib house.mtl' '' 'o house' \
    'v 0 0 0' 'v 2 0 0' 'v 2 1 0' 'v 1 1.8 0' 'v 0 1 0' \
    'vt 0 0' 'vt 1 0' 'vt 1 0.5' 'vt 0.5 1' 'vt 0 0.5' \
    'usemtl wall' 's 1' 'f -5/-5 -4/-4 -3/-3 -2/-2 -1/-1' '' 'g back' \
    'v 0 0 -1' 'v 2 0 -1' 'v 2 1 -1' 'v 0 1 -1' 'vt 0 0' 'vt 1 0' 'vt 1 1' 'vt 0 1' \
    'f -4/-4 -3/-3 -2/-2 -1/-1' 'usemtl floor' 's off' 'f 1/1 6/6 9/9 5/5' \
    'vn 0 0 1' 'f 1//1 2//1 6//1' 'f 2/2/1 7/7/1 6/6/1' > house.obj

convert_model() { # obj texture wrl
    local status=0
    env -u DISPLAY "$QUILLFORM" --batch "$1" "$2" "$3" > "$work/$3.out" 2> "$work/$3.log" ||
        status=$?
    [ "$status" = 0 ] || fail "$1: status $status; $(cat "$work/$3.log")"
}
printf '%s\n' 'newmtl brick' 'Kd 0.6 0.2 0.1' 'Ks 0.2 0.2 0.2' 'Ns 20' 'newmtl glass' 'Kd 0.5 0.6 1' \
    'd 0.5' 'newmtl steel' 'Kd 0.7 0.7 0.7' 'Tr 1.000000' 'map_Kd -s 2 2 cube.jpg' > own.mtl
printf '%s\r\n' 'mtllib own.mtl # written by hand' 'v 0 0 0 1 0 0' 'v 1 0 0' 'v 1 1 0 0 1 0' \
    'v 0 1 0' 'v 0 0 1' 'v 1 0 1 0.2 0.4 0.6' 'vt 0 0' 'vt 1 0' 'vt 1 1' 'vt 0 1' \
    'vn 0 0 1' 'vn 0 -1 0' 'usemtl brick' 'f 1/1/1 2/2/1 3/3/1' 'f 1/1 3/3 4/4' \
    'usemtl glass # the window' 'f 1/1/2 2/2/2 6/3/2 5/4/2' 'usemtl steel' 'f 4/1 3/2 6/3' \
    > mixed.obj
printf '%s\n' 'mtllib own.mtl' 'usemtl steel' 'v -1 -1 0' 'v 1 -1 0' 'v 1 1 0' 'v -1 1 0' \
    'vt 0 0' 'vt 1 0' 'vt 1 1' 'vt 0 1' 'vn 0 0 1' 'f 1/1/1 2/2/1 3/3/1 4/4/1' > single.obj
printf '%s\n' 'v 0 0 0 1 0 0' 'v 1 0 0 0 1 0' 'v 0 1 0 0 0 1' 'v 1 1 0' 'vn 0 0 1' \
    'f 1//1 2//1 3//1' 'f 2 4 3' > coloured.obj
convert_model cube.obj cube.jpg cube.wrl
convert_model cube.obj 'my"tex\é.jpg' accent.wrl
convert_model house.obj house.jpg house.wrl
convert_model mixed.obj cube.jpg mixed.wrl
convert_model single.obj cube.jpg single.wrl
convert_model coloured.obj cube.jpg coloured.wrl
scenes=(cube.wrl accent.wrl house.wrl mixed.wrl single.wrl coloured.wrl)
# The model's own form: a Shape for each material's faces with normals and without,
# every list ending with the model's own last point, the colours and normals kept.
[ "$(grep -c '^Shape {' mixed.wrl)" = 4 ] || fail "mixed.wrl: not four Shapes"
! grep -q '^0\.0 0\.0' mixed.wrl single.wrl coloured.wrl || fail "a closing point in the own form"
grep -q '^normalIndex \[' single.wrl || fail "single.wrl: no normals"
grep -q '^colorPerVertex TRUE' coloured.wrl || fail "coloured.wrl: no colours"
! grep -q 'transparency 1' mixed.wrl || fail "mixed.wrl: Tr 1 made a material vanish"

# Debian's assimp-testmodels, each in a folder of its own with its libraries and maps.
corpus=/usr/share/assimp/models/OBJ
[ -d "$corpus" ] || fail "$corpus is missing: scripts/install_deps.sh test"
mkdir corpus
cp "$corpus"/* corpus/
for model in corpus/*.obj; do
    name=$(basename "$model" .obj)
    status=0
    (cd corpus && env -u DISPLAY "$QUILLFORM" --batch "$name.obj" tex.jpg "$name.wrl" \
        > "$name.out" 2> "$name.log") || status=$?
    if grep -q '^ *f ' "$model" && [ "$name" != box_UTF16BE ]; then
        [ "$status" = 0 ] || fail "$model: status $status; $(cat "corpus/$name.log")"
        scenes+=("corpus/$name.wrl")
    else
        [ "$status" = 2 ] || fail "$model: status $status, though it has no faces to convert"
        grep -qx "quillform: $name.obj: .*" "corpus/$name.log" ||
            fail "$model: $(tail -n 1 "corpus/$name.log")"
    fi
done
grep -qxF 'url "my\"tex\\é.jpg"' <(tr -d '\r' < accent.wrl) || fail "accent.wrl: url line"
triangles=$(tr -d '\r' < house.wrl | sed -n '/^coordIndex \[/,/^\]/p' | grep -c -- '-1,$' || true)
[ "$triangles" = 9 ] || fail "house.wrl: $triangles triangles, not 9"

for scene in "${scenes[@]}"; do
    status=0
    tovrmlx3d "$scene" --encoding classic > "$scene.reread" 2> "$scene.reader" || status=$?
    [ "$status" = 0 ] || fail "tovrmlx3d $scene: status $status: $(cat "$scene.reader")"
    [ ! -s "$scene.reader" ] || fail "tovrmlx3d $scene: $(cat "$scene.reader")"
    grep -q 'IndexedFaceSet' "$scene.reread" || fail "tovrmlx3d $scene: no face set read"
done

# The cube seen from a corner, so that three faces show under the headlight.
view_of() { # scene
    printf '%s\n' '#VRML V2.0 utf8' \
        'Viewpoint { position 3.2 2.6 4.2 orientation -0.55 0.8 0.2 0.8 }' \
        "Inline { url \"$1\" }"
}
# The share of the picture's pixels for which an ImageMagick condition holds.
share() { # image, condition
    convert "$1" -fx "($2) ? 1 : 0" -format '%[fx:mean]' info:
}
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }

start_x bare
sed 's/url "cube.jpg"/url "nothing.jpg"/' cube.wrl > untextured.wrl
for scene in cube untextured; do
    view_of "$scene.wrl" > "view_$scene.wrl"
    status=0
    timeout 60 view3dscene "view_$scene.wrl" --geometry 320x240 --screenshot 0 "$scene.png" \
        > "$work/view3dscene.log" 2>&1 || status=$?
    [ "$status" = 0 ] && [ -s "$scene.png" ] || fail "view3dscene $scene: status $status"
    lit=$(share "$scene.png" 'max(r, max(g, b)) > 0.2')
    red=$(share "$scene.png" 'r > b + 0.15 && r > g + 0.08')
    blue=$(share "$scene.png" 'b > r + 0.15')
    echo "$scene: lit $lit, red $red, blue $blue"
    at_least "$lit" 0.1 || fail "$scene: the cube is not in the picture (lit share $lit)"
    if [ "$scene" = cube ]; then
        at_least "$red" 0.01 && at_least "$blue" 0.01 ||
            fail "cube: no texture colours (red $red, blue $blue)"
    else
        at_least "$red" 0.001 || at_least "$blue" 0.001 &&
            fail "untextured: texture colours where none can be (red $red, blue $blue)"
    fi
done
echo "VRML reader test passed"

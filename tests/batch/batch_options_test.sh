#!/usr/bin/env bash
# The options of the scene from the command line of a batch run: --scale and --z-up
# give the points their new place and text (and --scale 1 the very file of a run
# without it); a point that cannot be scaled is an error that stops the run with
# status 2, or with --keep-going gives a whole scene and status 3; --no-textures
# writes no texture and notes no image; --gather places every image in the folder
# beside the scene, staged with it, quiet or not; and the two pairs of options given
# together behave as each alone would.
source "$(dirname "$0")/lib.sh"
unset DISPLAY
cp "$EXAMPLES/cube.obj" "$EXAMPLES/cube.jpg" .

# The lines of the first point list of a scene, without their CR.
points_of() { # scene.wrl
    tr -d '\r' < "$1" | awk '/^point \[$/ { inside = 1; next } inside && /^\]$/ { exit }
        inside { print }'
}

run() { # expected-status label arguments...
    local expected=$1 label=$2 status=0
    shift 2
    "$QUILLFORM" --batch "$@" > out.txt 2> err.txt || status=$?
    [ "$status" = "$expected" ] || fail "$label: status $status; $(cat err.txt)"
}

# --scale and --z-up, alone and together: the cube's corners (a cube of side 2 about
# the origin, in its own texts "-1.0" and "1.0"), and the template's closing point.
run 0 plain cube.obj cube.jpg plain.wrl
run 0 "scale 1" --scale 1 cube.obj cube.jpg scale_1.wrl
cmp plain.wrl scale_1.wrl || fail "--scale 1 changed the scene"
[ "$(points_of plain.wrl | head -n 1)" = "-1.0 -1.0 1.0," ] || fail "the cube's own text"
run 0 "scale" --scale 0.5 cube.obj cube.jpg half.wrl
run 0 "z-up" --z-up cube.obj cube.jpg up.wrl
run 0 "both" --scale=2.54 --z-up cube.obj cube.jpg both.wrl
# Each corner from its own numbers (every coordinate of the cube is 1 or -1): scaled,
# turned as (x, y, z) to (x, z, -y), and both; the template's closing point as it was.
expected() { # awk-expression-of-the-point
    points_of plain.wrl | awk '/^0\.0 0\.0 0\.0$/ { print; next }
        { sub(/,$/, ""); printf "%g %g %g,\n", '"$1"' }'
}
[ "$(points_of half.wrl)" = "$(expected '$1 * 0.5, $2 * 0.5, $3 * 0.5')" ] ||
    fail "--scale 0.5: $(points_of half.wrl)"
[ "$(points_of up.wrl)" = "$(expected '$1, $3, -$2')" ] || fail "--z-up: $(points_of up.wrl)"
[ "$(points_of both.wrl)" = "$(expected '$1 * 2.54, $3 * 2.54, -$2 * 2.54')" ] ||
    fail "--scale 2.54 --z-up: $(points_of both.wrl)"
[ "$(points_of up.wrl | wc -l)" = 9 ] || fail "--z-up: $(points_of up.wrl | wc -l) points"

# A point that --scale takes beyond single precision: the box, answered No, and the
# last line name the model; with --keep-going the scene is whole and the point 0 0 0.
printf 'v 1 2 3\nv 1e38 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n' > huge.obj
run 2 "beyond single precision" --scale 10 huge.obj t.jpg huge.wrl
printf '%s\n' '--- Unhandled Error #6 ---' 'Line:270' 'Overflow' 'Continue?' '--- answered No' \
    'quillform: huge.obj: Overflow (error 6)' > expected.txt
diff expected.txt err.txt || fail "beyond single precision: standard error"
[ ! -e huge.wrl ] || fail "beyond single precision: a scene was put in place"
run 3 "beyond single precision, going on" --keep-going --scale 10 huge.obj t.jpg huge.wrl
[ "$(points_of huge.wrl | tr '\n' ' ')" = "10 20 30, 0 0 0, 0 10 0, 0.0 0.0 0.0 " ] ||
    fail "beyond single precision, going on: $(points_of huge.wrl)"
no_work_left

# A model whose maps are a TGA, a missing JPEG and a JPEG, and a group of no material:
# with --no-textures nothing of them, no note, no folder; the colours stay.
mkdir -p maps
printf 'newmtl bark\nKd 0.5 0.4 0.3\nmap_Kd maps/bark.tga\nnewmtl gone\nKd 0 1 0\nmap_Kd gone.jpg\nnewmtl wood\nmap_Kd -s 2 2 1 cube.jpg\n' > lib.mtl
printf '\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\30\40\377\0\0' > maps/bark.tga
printf 'mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl bark\nf 1/1 2/2 3/3\nusemtl gone\nf 1/1 3/3 2/2\nusemtl wood\nf 2/2 1/1 3/3\nusemtl none\nf 3/3 2/2 1/1\n' > maps.obj
run 0 "textures" maps.obj cube.jpg textured.wrl
grep -qx 'quillform: maps.obj: texture not found, url kept: gone.jpg' err.txt ||
    fail "textures: $(cat err.txt)"
[ -f textured_textures/bark.png ] || fail "textures: the TGA was not converted"
run 0 "no textures" --no-textures maps.obj cube.jpg bare.wrl
[ ! -s err.txt ] || fail "no textures: $(cat err.txt)"
! grep -q 'texture' <(sed -n '/^? bare.wrl$/,$p' out.txt) || fail "no textures: $(cat out.txt)"
! grep -Eq 'ImageTexture|TextureTransform|texCoord|url' bare.wrl || fail "no textures: $(cat bare.wrl)"
[ ! -e bare_textures ] || fail "no textures: a folder was made"
[ "$(grep -c '^diffuseColor' bare.wrl)" = "$(grep -c '^diffuseColor' textured.wrl)" ] ||
    fail "no textures: a material was lost"
grep -qx 'diffuseColor 0.5 0.4 0.3' <(tr -d '\r' < bare.wrl) || fail "no textures: the colour"
no_work_left

# --gather, quiet: the folder beside the scene in another directory, staged and put
# in place with it; nothing on standard output, the missing map noted on standard
# error. The scene's directory holds then the scene, its folder and nothing else.
mkdir out
cp cube.jpg out/
run 0 "gathered" --quiet --gather maps.obj cube.jpg out/maps.wrl
[ ! -s out.txt ] || fail "gathered, quiet: $(cat out.txt)"
[ "$(cat err.txt)" = 'quillform: maps.obj: texture not found, url kept: ../gone.jpg' ] ||
    fail "gathered: $(cat err.txt)"
[ "$(ls -A out | tr '\n' ' ')" = "cube.jpg maps.wrl maps_textures " ] ||
    fail "gathered: $(ls -A out)"
[ "$(ls out/maps_textures | tr '\n' ' ')" = "bark.png cube.jpg cube_2.jpg " ] ||
    fail "gathered: $(ls out/maps_textures)"
cmp cube.jpg out/maps_textures/cube.jpg || cmp cube.jpg out/maps_textures/cube_2.jpg ||
    fail "gathered: the map's copy"
tr -d '\r' < out/maps.wrl | grep '^url' | sort -u > urls.txt
printf '%s\n' 'url "../gone.jpg"' 'url "maps_textures/bark.png"' 'url "maps_textures/cube.jpg"' \
    'url "maps_textures/cube_2.jpg"' > expected.txt
diff expected.txt urls.txt || fail "gathered: the urls"
# --gather with --no-textures: no image named, none gathered.
run 0 "gathered without textures" --gather --no-textures maps.obj cube.jpg out/bare.wrl
[ ! -e out/bare_textures ] || fail "gathered without textures: a folder was made"
[ ! -s err.txt ] || fail "gathered without textures: $(cat err.txt)"
no_work_left
echo "batch options test passed"

#!/usr/bin/env bash
# Texture images that a batch run converts, from the hostile image set: every file
# of it (good ones, ones cut short, bombs, lying signatures, in all twelve formats)
# ends as its list says, with the reason on the screen, and the run ends as a good
# one. Then ImageMagick's library itself misbehaving, through a stand-in for it: a
# fatal error that calls exit(), a crash; each costs that image alone.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

"$MAKE_HOSTILE_IMAGES" "$work/run" || fail "the image set could not be made"
set +e
"$QUILLFORM" --batch images.obj tex.jpg scene.wrl > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 0 ] || fail "hostile set: status $status; $(cat err.txt)"
# Standard error holds the notes of the images not used, one line each, and nothing else.
! grep -v '^quillform: images\.obj: texture not read, url kept: ' err.txt ||
    fail "hostile set: $(cat err.txt)"
[ "$(wc -l < err.txt)" = "$(grep -c '^ texture not read, url kept: ' out.txt)" ] ||
    fail "hostile set: $(wc -l < err.txt) notes on standard error"
[ "$(tail -n 1 out.txt)" = ' Done ! ' ] || fail "hostile set: no Done"
tr -d '\r' < scene.wrl > scene.txt
converted=0
while IFS='|' read -r name outcome; do
    read_note=" texture not read, url kept: $name ("
    if [ "$outcome" = converted ]; then
        converted=$((converted + 1))
        ! grep -qxF "url \"$name\"" scene.txt || fail "$name: not converted"
    elif [ "$outcome" = "as is" ]; then
        grep -qxF "url \"$name\"" scene.txt || fail "$name: its url is not kept"
        ! grep -qF "$read_note" out.txt || fail "$name: $(grep -F "$read_note" out.txt)"
    elif [ "$outcome" = either ]; then
        # Converted (its url names the PNG), or refused with a reason.
        grep -qxF "url \"$name\"" scene.txt || continue
        grep -qF "$read_note" out.txt || fail "$name: neither converted nor refused"
    elif [ "$outcome" = refused ]; then
        grep -qF "$read_note" out.txt || fail "$name: not refused"
    else
        grep -qxF "$read_note$outcome)" out.txt ||
            fail "$name: '$(grep -F " $name" out.txt)', not ($outcome)"
    fi
done < expected.txt
[ "$(grep -c '^ texture converted to PNG: scene_textures/' out.txt)" -ge "$converted" ] ||
    fail "hostile set: fewer conversions than $converted: $(grep -c 'converted to PNG' out.txt)"
no_work_left

# The library misbehaving: the run goes on past the image, and ends as a good one.
mkdir library
cd library
cp ../good.tga .
printf 'newmtl a\nmap_Kd good.tga\nnewmtl b\nKd 1 0 0\n' > lib.mtl
printf 'mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl a\nf 1/1 2/2 3/3\nusemtl b\nf 1/1 2/2 3/3\n' > model.obj
for misbehaviour in exit fatal abort; do
    set +e
    LD_LIBRARY_PATH=$FAKE_MAGICK_DIRECTORY FAKE_MAGICK=$misbehaviour timeout 60 \
        "$QUILLFORM" --batch model.obj tex.jpg scene.wrl > out.txt 2> err.txt
    status=$?
    set -e
    [ "$status" = 0 ] || fail "a library that calls $misbehaviour: status $status; $(cat err.txt)"
    grep -qxF ' texture not read, url kept: good.tga (the decoder failed)' out.txt ||
        fail "a library that calls $misbehaviour: $(grep texture out.txt)"
    [ "$(tail -n 1 out.txt)" = ' Done ! ' ] || fail "a library that calls $misbehaviour: no Done"
    grep -qxF 'url "good.tga"' <(tr -d '\r' < scene.wrl) || fail "$misbehaviour: no scene"
    rm scene.wrl
    no_work_left
done
# A signal while an image converts: the run ends as signals end it, its helper with
# it; the helper's disk cache, which a helper killed outright cannot remove, goes
# with the next run.
LD_LIBRARY_PATH=$FAKE_MAGICK_DIRECTORY FAKE_MAGICK=hang \
    "$QUILLFORM" --batch model.obj tex.jpg scene.wrl > out.txt 2> err.txt &
pid=$!
helper=""
for _ in $(seq 500); do
    for status_file in /proc/[0-9]*/status; do
        grep -qx "PPid:[[:space:]]*$pid" "$status_file" 2> /dev/null || continue
        helper=${status_file#/proc/}
        helper=${helper%/status}
    done
    [ -n "$helper" ] && break
    sleep 0.01
done
[ -n "$helper" ] || fail "no helper was seen"
kill -s TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = $((128 + $(kill -l TERM))) ] || fail "SIGTERM while converting: status $status"
for _ in $(seq 200); do [ -e "/proc/$helper" ] || break; sleep 0.01; done
[ ! -e "/proc/$helper" ] || fail "the helper outlived its run"
[ ! -e scene.wrl ] && [ -z "$(ls -A | grep '^\.')" ] || fail "SIGTERM: a scene or a stage was left"
"$QUILLFORM" --batch model.obj tex.jpg scene.wrl > /dev/null 2>&1 || fail "the run after SIGTERM"
no_work_left
echo "batch images test passed"

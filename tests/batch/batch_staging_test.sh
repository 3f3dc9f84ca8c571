#!/usr/bin/env bash
# Where a batch run's scene and its converted images go, and how they go in place: a
# scene reached through a link is written through it (a dangling one too) and its
# urls and images start from the real scene's folder; every scene is staged, even one
# whose folder code page 437 cannot spell or whose name is 255 bytes long; a run that
# fails after converting changes no image of the earlier scene; runs writing one
# scene at once leave a scene whose images are its own; and a model in a folder
# deeper than the system's longest path still has its images converted.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

# The colour of the first pixel of an image, as ImageMagick tells it.
colour_of() { # image
    convert "$1" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# A model of one triangle with a converted map and a JPEG map, in folder $1; the
# triangle's first point is ($2 0 0.5), and the converted map of colour $3.
textured_model() { # folder x colour
    mkdir -p "$1"
    convert -size 4x2 "xc:rgb($3)" "$1/tex.tga"
    printf '\xFF\xD8\xFF\xE0 a JPEG signature' > "$1/photo.jpg"
    printf 'newmtl a\nmap_Kd tex.tga\nnewmtl b\nmap_Kd photo.jpg\n' > "$1/lib.mtl"
    printf 'mtllib lib.mtl\nv %s 0 0.5\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl a\nf 1/1 2/2 3/3\nusemtl b\nf 1/1 2/2 3/3\n' \
        "$2" > "$1/m.obj"
}

urls_of() { # scene
    tr -d '\r' < "$1" | sed -n 's/^url "\(.*\)"$/\1/p'
}

# A scene through a link into another folder: written through the link, its image
# folder beside the real scene and named after it, its urls from there.
textured_model model 0 '255,0,0'
mkdir elsewhere
echo 'the earlier scene' > elsewhere/real.wrl
ln -s elsewhere/real.wrl linked.wrl
"$QUILLFORM" --batch model/m.obj tex.jpg linked.wrl > out.txt 2> err.txt || fail "linked: $(cat err.txt)"
[ -L linked.wrl ] || fail "linked: the link was replaced"
[ "$(urls_of elsewhere/real.wrl | tr '\n' ' ')" = "real_textures/tex.png ../model/photo.jpg " ] ||
    fail "linked: urls $(urls_of elsewhere/real.wrl | tr '\n' ' ')"
[ "$(colour_of elsewhere/real_textures/tex.png)" = '255,0,0' ] || fail "linked: no image"
[ ! -e linked_textures ] || fail "linked: an image folder beside the link"
grep -qx ' texture converted to PNG: real_textures/tex.png' out.txt || fail "linked: $(grep texture out.txt)"

# A link that leads nowhere yet, through another link: the file it names is made,
# and both links stay.
ln -s elsewhere/chain.wrl dangling.wrl
ln -s new.wrl elsewhere/chain.wrl
"$QUILLFORM" --batch model/m.obj tex.jpg dangling.wrl > /dev/null 2> err.txt ||
    fail "dangling: $(cat err.txt)"
[ -L dangling.wrl ] && [ -L elsewhere/chain.wrl ] || fail "dangling: a link was replaced"
[ -f elsewhere/new.wrl ] || fail "dangling: the file the links name was not made"
[ "$(urls_of elsewhere/new.wrl | head -n 1)" = new_textures/tex.png ] ||
    fail "dangling: urls $(urls_of elsewhere/new.wrl | tr '\n' ' ')"
[ -z "$(ls -A elsewhere | grep '^\.')" ] || fail "left beside the real scenes"
no_work_left

# A scene whose real folder code page 437 cannot spell is staged like any other:
# while the run converts, the earlier scene stays whole, and a signal leaves it so.
strip_model 200000 > big.obj
mkdir 'žluť'
echo 'the earlier scene' > 'žluť/real.wrl'
ln -s 'žluť/real.wrl' far.wrl
set -m
start_stopped_run "$QUILLFORM" far.wrl
[ "$(cat 'žluť/real.wrl')" = 'the earlier scene' ] || fail "far: the scene changed while written"
compgen -G 'žluť/.quillform.*/output' > /dev/null || fail "far: not staged beside the real scene"
kill -s TERM "$pid"
kill -s CONT "$pid"
wait_for_end "$pid"
set +m
[ "$status" = $((128 + $(kill -l TERM))) ] || fail "far: status $status"
[ "$(cat 'žluť/real.wrl')" = 'the earlier scene' ] || fail "far: the earlier scene was changed"
[ -z "$(ls -A 'žluť' | grep '^\.')" ] || fail "far: left beside the real scene"
"$QUILLFORM" --batch model/m.obj tex.jpg far.wrl > /dev/null 2> err.txt || fail "far: $(cat err.txt)"
[ "$(urls_of 'žluť/real.wrl' | head -n 1)" = real_textures/tex.png ] || fail "far: not written"
no_work_left

# A scene of the longest name a folder takes is staged too.
long=$(printf 'n%.0s' $(seq 251)).wrl
"$QUILLFORM" --batch model/m.obj tex.jpg "$long" > /dev/null 2> err.txt || fail "long: $(cat err.txt)"
[ "$(urls_of "$long" | head -n 1)" = "$(printf 'n%.0s' $(seq 246))_textures/tex.png" ] ||
    fail "long: urls $(urls_of "$long" | head -n 1)"
no_work_left

# A run that fails after its image was converted (its scene outgrows the file size
# limit) leaves the earlier scene and its images as they were.
"$QUILLFORM" --batch model/m.obj tex.jpg kept.wrl > /dev/null || fail "kept: first run"
cp kept.wrl kept_before.wrl
textured_model failing 0 '0,0,255'
for _ in $(seq 3000); do echo 'f 1/1 2/2 3/3'; done >> failing/m.obj
set +e
(
    trap '' XFSZ
    ulimit -f 64 # room for the work files, not for the scene
    exec "$QUILLFORM" --batch failing/m.obj tex.jpg kept.wrl > out.txt 2> err.txt
)
status=$?
set -e
[ "$status" = 2 ] || fail "failing: status $status"
grep -q 'texture converted to PNG' out.txt || fail "failing: its image was never converted"
cmp kept.wrl kept_before.wrl || fail "failing: the earlier scene was changed"
[ "$(ls kept_textures)" = tex.png ] || fail "failing: images $(ls kept_textures)"
[ "$(colour_of kept_textures/tex.png)" = '255,0,0' ] || fail "failing: the earlier image was changed"
[ -z "$(ls -A | grep '^\.')" ] || fail "failing: left $(ls -A | grep '^\.')"
no_work_left

# Runs writing one scene at once, each from its own model and image: each run puts
# its scene in place with its images, or fails without putting anything there (the
# name of its image was taken meanwhile by another's); the scene left is one run's,
# with that run's image.
for round in 1 2 3 4 5; do
    rm -rf shared.wrl shared_textures runs
    for k in 1 2 3 4 5 6 7 8; do
        textured_model "runs/$k" "$k" "$((k * 30)),0,$((255 - k * 30))"
        # Enough faces that the runs overlap: each writes its scene for a while.
        seq 60000 | sed 's|.*|f 1/1 2/2 3/3|' >> "runs/$k/m.obj"
    done
    pids=()
    for k in 1 2 3 4 5 6 7 8; do
        "$QUILLFORM" --batch "runs/$k/m.obj" tex.jpg shared.wrl > "runs/$k.out" 2> "runs/$k.err" &
        pids+=($!)
    done
    succeeded=0
    for i in "${!pids[@]}"; do
        status=0
        wait "${pids[$i]}" || status=$?
        k=$((i + 1))
        if [ "$status" = 0 ]; then
            succeeded=$((succeeded + 1))
        else
            [ "$status" = 2 ] || fail "round $round, run $k: status $status"
            grep -q 'File already exists (error 58)$' "runs/$k.err" || fail "run $k: $(cat "runs/$k.err")"
        fi
    done
    [ "$succeeded" -ge 1 ] || fail "round $round: no run succeeded"
    k=$(tr -d '\r' < shared.wrl | sed -n 's/^\([0-9]\) 0 0.5,$/\1/p')
    [ -n "$k" ] || fail "round $round: no run's scene"
    image=$(urls_of shared.wrl | head -n 1)
    [ "$(colour_of "$image")" = "$((k * 30)),0,$((255 - k * 30))" ] ||
        fail "round $round: the scene of run $k shows another run's image ($image)"
    [ -z "$(ls -A | grep '^\.')" ] || fail "round $round: left $(ls -A | grep '^\.')"
done
no_work_left

# A model in a folder deeper than the longest path the system takes whole: its
# images are read and converted by paths from the current directory.
deep=$(printf 'd%.0s' $(seq 200))
(
    for _ in $(seq 25); do mkdir "$deep" && cd "$deep"; done
    [ "$(pwd | wc -c)" -gt 4096 ] || fail "deep: not deep enough"
    textured_model . 0 '0,255,0'
    "$QUILLFORM" --batch m.obj tex.jpg s.wrl > out.txt 2> err.txt || fail "deep: $(cat err.txt)"
    grep -qx ' texture converted to PNG: s_textures/tex.png' out.txt ||
        fail "deep: $(grep texture out.txt)"
    [ "$(colour_of s_textures/tex.png)" = '0,255,0' ] || fail "deep: no image"
)
rm -rf "$deep"
no_work_left
echo "batch staging test passed"

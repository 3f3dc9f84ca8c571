#!/usr/bin/env bash
# What a script sees of a batch run beyond its status: each note of something the
# run did not use (a library, a texture not found, a texture not read) also goes to
# standard error, one line each in the form of the closing line, naming the model;
# --quiet (-q) leaves standard output empty while the notes, the boxes and the
# closing line still go to standard error; and names are taken as they are, commas
# and quotes included.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

# A model of two materials whose library names a missing map and one that cannot be
# decoded, and a second library that is missing.
mkdir -p models/maps
cat > models/two.obj <<'OBJ'
mtllib two.mtl missing.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
usemtl wood
f 1/1 2/2 3/3
usemtl stone
f 1/1 3/3 4/1
OBJ
printf 'newmtl wood\nKd 1 0 0\nmap_Kd maps/wood.jpg\nnewmtl stone\nKd 0 1 0\nmap_Kd maps/broken.tga\n' \
    > models/two.mtl
printf 'not an image' > models/maps/broken.tga
notes=(
    'quillform: models/two.obj: material library not read: missing.mtl'
    'quillform: models/two.obj: texture not found, url kept: ../models/maps/wood.jpg'
    'quillform: models/two.obj: texture not read, url kept: ../models/maps/broken.tga (not a TGA image)'
)
printf '%s\n' "${notes[@]}" > notes.txt
mkdir scenes

# The notes on standard error, and on standard output among the screen's lines.
set +e
"$QUILLFORM" --batch models/two.obj tex.jpg scenes/two.wrl > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 0 ] || fail "notes: status $status; $(cat err.txt)"
diff notes.txt err.txt || fail "notes: standard error"
for note in "${notes[@]}"; do
    grep -qxF " ${note#quillform: models/two.obj: }" out.txt || fail "notes: '$note' not on the screen"
done
[ "$(tail -n 1 out.txt)" = ' Done ! ' ] || fail "notes: $(tail -n 1 out.txt)"
cp scenes/two.wrl noted.wrl
no_work_left

# Quiet: nothing on standard output, the same notes on standard error, the same scene.
for quiet in --quiet -q; do
    set +e
    "$QUILLFORM" --batch "$quiet" models/two.obj tex.jpg scenes/two.wrl > out.txt 2> err.txt
    status=$?
    set -e
    [ "$status" = 0 ] || fail "$quiet: status $status; $(cat err.txt)"
    [ ! -s out.txt ] || fail "$quiet: standard output: $(cat out.txt)"
    diff notes.txt err.txt || fail "$quiet: standard error"
    cmp noted.wrl scenes/two.wrl || fail "$quiet: not the same scene"
done

# Quiet and clean: nothing at all. Quiet and failing: the box and the closing line.
triangle_model > model.obj
set +e
"$QUILLFORM" -q --batch model.obj tex.jpg quiet.wrl > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 0 ] || fail "quiet conversion: status $status; $(cat err.txt)"
[ ! -s out.txt ] && [ ! -s err.txt ] || fail "quiet conversion: $(cat out.txt err.txt)"
triangle_vrml tex.jpg > expected.wrl
cmp expected.wrl quiet.wrl || fail "quiet conversion: not the expected scene"
set +e
"$QUILLFORM" --batch -q nothing.obj tex.jpg empty.wrl > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 2 ] || fail "quiet failure: status $status"
[ ! -s out.txt ] || fail "quiet failure: standard output: $(cat out.txt)"
printf '%s\n' '--- Unhandled Error #53 ---' 'Line:65' 'File not found' 'Continue?' \
    '--- answered No' 'quillform: nothing.obj: File not found (error 53)' > expected.txt
diff expected.txt err.txt || fail "quiet failure: standard error"
no_work_left

# Names as they are: a comma in the model's and the scene's names, quotes in the
# texture's; the screen shows them as given, the url keeps the quotes (escaped).
triangle_model > 'a,b.obj'
set +e
"$QUILLFORM" --batch 'a,b.obj' '"t,x".jpg' 'c,d.wrl' > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 0 ] || fail "commas: status $status; $(cat err.txt)"
{ screen_lines 'a,b.obj' '"t,x".jpg' 'c,d.wrl'; progress_lines; } > expected.txt
diff expected.txt out.txt || fail "commas: standard output"
triangle_vrml '\"t,x\".jpg' > expected.wrl
cmp expected.wrl 'c,d.wrl' || fail "commas: c,d.wrl is not the expected scene"
[ ! -e ab.obj ] && [ ! -e cd.wrl ] || fail "commas: a name was split"
no_work_left
echo "batch messages test passed"

#!/usr/bin/env bash
# Many batch runs: a folder of models converted by a shell loop, and two runs at the
# same time in one directory, which must not meet in their work files: both succeed,
# both outputs are right, and no work file is left anywhere.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

# The number of faces in a VRML file: rows of its coordIndex list.
face_rows() {
    tr -d '\r' < "$1" | awk '/^coordIndex \[/ {on = 1; next} on && /^\]/ {exit} on {++n} END {print n + 0}'
}

mkdir models scenes
cp "$EXAMPLES/cube.obj" models/cube.obj
strip_model 1 > models/one.obj
strip_model 7 > "models/seven quads.obj"
strip_model 300 > models/many.obj
declare -A faces=([cube]=12 [one]=2 ["seven quads"]=14 [many]=600)

for model in models/*.obj; do
    name=$(basename "$model" .obj)
    quillform_status=0
    "$QUILLFORM" --batch "$model" "$name.jpg" "scenes/$name.wrl" > "scenes/$name.log" 2>&1 ||
        quillform_status=$?
    [ "$quillform_status" = 0 ] || fail "$model: status $quillform_status"
done
[ "$(ls scenes/*.wrl | wc -l)" = 4 ] || fail "scenes: $(ls scenes)"
for name in "${!faces[@]}"; do
    [ "$(face_rows "scenes/$name.wrl")" = "${faces[$name]}" ] ||
        fail "$name: $(face_rows "scenes/$name.wrl") faces, not ${faces[$name]}"
    grep -qxF "url \"$name.jpg\"" <(tr -d '\r' < "scenes/$name.wrl") || fail "$name: url line"
    [ "$(tail -n 1 "scenes/$name.log")" = ' Done ! ' ] || fail "$name: $(cat "scenes/$name.log")"
done
no_work_left

# Two runs at once in one directory, long enough to overlap: each takes a good part
# of a second even on a fast machine.
strip_model 300000 > big.obj
"$QUILLFORM" --batch big.obj tex.jpg first.wrl > first.log 2>&1 &
first=$!
"$QUILLFORM" --batch big.obj tex.jpg second.wrl > second.log 2>&1 &
second=$!
overlapped=no
while kill -0 "$first" 2> /dev/null || kill -0 "$second" 2> /dev/null; do
    [ "$(compgen -G "$TMPDIR/*/TEMP_F.TMP" | wc -l)" = 2 ] && overlapped=yes
    sleep 0.01
done
first_status=0 second_status=0
wait "$first" || first_status=$?
wait "$second" || second_status=$?
[ "$first_status" = 0 ] && [ "$second_status" = 0 ] ||
    fail "parallel runs: status $first_status and $second_status"
[ "$overlapped" = yes ] || fail "the two runs never worked at the same time"
[ "$(face_rows first.wrl)" = 600000 ] || fail "first.wrl: $(face_rows first.wrl) faces"
cmp first.wrl second.wrl || fail "the two outputs differ"
no_work_left
echo "batch many test passed"

#!/usr/bin/env bash
# Batch runs that fail, as a script sees them: every failure leaves the scene that was
# there before (or none), byte for byte, and nothing hidden beside it; the last line
# on standard error names the file and the error; --keep-going goes on to the end but
# ends with status 3, and keeps the earlier scene when writes to the new one failed;
# the scene is written in the run's stage beside it and put in place only at the end,
# with the old file's permissions and through a link; models without texture points
# convert, and models with nothing to convert say so; the folder script of the README
# and of the manual page, as written there, goes on past a model that fails; and the
# work directories and stages of runs killed outright are removed by a later run.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

# Nothing hidden is left in the current directory.
no_hidden_left() { # label
    [ -z "$(ls -A | grep '^\.')" ] || fail "$1: left $(ls -A | grep '^\.' | tr '\n' ' ')"
}

triangle_model > model.obj
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n' > untextured.obj
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\n' > points.obj
printf '# nothing but comments\r\n\r\n' > comments.obj
: > empty.obj
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 9/1\n' > badface.obj
strip_model 300 > strip.obj
echo 'the scene of an earlier run' > old.wrl

# label | model | status | the last line of standard error (an extended regular
# expression) | limit on the size of a file the run writes, in KiB (none: empty)
cases=(
    "missing model|nothing.obj|2|^quillform: nothing\.obj: File not found \(error 53\)$|"
    "model without faces|points.obj|2|^quillform: points\.obj: Input past end of file \(error 62\)$|"
    "model of comments only|comments.obj|2|^quillform: comments\.obj: Input past end of file \(error 62\)$|"
    "empty model|empty.obj|2|^quillform: empty\.obj: Input past end of file \(error 62\)$|"
    "a face beyond the points|badface.obj|2|^quillform: badface\.obj: Subscript out of range \(error 9\)$|"
    "the file size limit (a disk that fills)|strip.obj|2|^quillform: scene\.wrl: Path/File access error \(error 75\)$|24"
)
for row in "${cases[@]}"; do
    IFS='|' read -r label model expected_status last_line limit <<< "$row"
    cp old.wrl scene.wrl
    set +e
    (
        # A write past the limit then fails with EFBIG instead of ending the process.
        [ -z "$limit" ] || { trap '' XFSZ; ulimit -f "$limit"; }
        exec "$QUILLFORM" --batch "$model" tex.jpg scene.wrl > out.txt 2> err.txt
    )
    status=$?
    set -e
    [ "$status" = "$expected_status" ] || fail "$label: status $status; $(cat err.txt)"
    [[ "$(tail -n 1 err.txt)" =~ $last_line ]] || fail "$label: last line '$(tail -n 1 err.txt)'"
    # One closing line; a model with nothing to convert also has its note before it.
    [ "$(grep -v '^quillform: [^:]*: model without ' err.txt | grep -c '^quillform: ')" = 1 ] ||
        fail "$label: $(cat err.txt)"
    grep -q '^--- answered No$' err.txt || fail "$label: no box answered No: $(cat err.txt)"
    cmp old.wrl scene.wrl || fail "$label: the earlier scene was changed"
    no_hidden_left "$label"
    no_work_left
done

# A model without texture points converts: its scene has no texture coordinates, and
# nothing reads the empty texture points file.
"$QUILLFORM" --batch untextured.obj tex.jpg untextured.wrl > out.txt 2> err.txt ||
    fail "model without texture points: status $?; $(cat err.txt)"
[ ! -s err.txt ] || fail "model without texture points: $(cat err.txt)"
! grep -q 'texCoord' untextured.wrl || fail "model without texture points: texture coordinates"
grep -qx 'url "tex.jpg"' <(tr -d '\r' < untextured.wrl) || fail "untextured.wrl: no typed texture"
# A model with nothing to convert says so in words, on its screen lines and, for a
# quiet run or a script that sends them away, on standard error.
"$QUILLFORM" --batch points.obj tex.jpg points.wrl > out.txt 2> err.txt || true
grep -qx ' model without faces: points.obj' out.txt || fail "points.obj: $(tail -n 3 out.txt)"
grep -qx 'quillform: points.obj: model without faces' err.txt || fail "points.obj: $(cat err.txt)"
printf '# nothing but a comment\n' > nopoints.obj
"$QUILLFORM" --batch --quiet nopoints.obj tex.jpg nopoints.wrl > out.txt 2> err.txt || true
[ ! -s out.txt ] || fail "nopoints.obj, quiet: $(cat out.txt)"
grep -qx 'quillform: nopoints.obj: model without points' err.txt || fail "nopoints.obj: $(cat err.txt)"
no_hidden_left "models without texture points or faces"
no_work_left

# The file size limit with --keep-going: every box answered Yes, the run goes on to
# " Done ! " and ends with status 3, not 0; but the scene lost writes, so the earlier
# one stays, and standard error says so.
cp old.wrl scene.wrl
set +e
(
    trap '' XFSZ
    ulimit -f 24
    exec "$QUILLFORM" --batch --keep-going strip.obj tex.jpg scene.wrl > out.txt 2> err.txt
)
status=$?
set -e
[ "$status" = 3 ] || fail "--keep-going past the size limit: status $status"
[ "$(tail -n 1 out.txt)" = ' Done ! ' ] || fail "--keep-going past the size limit: no Done"
[[ "$(tail -n 1 err.txt)" =~ ^quillform:\ scene\.wrl:\ .*\(error\ [0-9]+\)$ ]] ||
    fail "--keep-going past the size limit: last line '$(tail -n 1 err.txt)'"
cmp old.wrl scene.wrl || fail "--keep-going past the size limit: the earlier scene was replaced"
grep -qx 'quillform: scene.wrl: the earlier file is kept: writes to the new one failed' err.txt ||
    fail "--keep-going past the size limit: not said: $(cat err.txt)"
no_hidden_left "--keep-going past the size limit"
no_work_left
# The same without an earlier scene: none is made.
rm scene.wrl
set +e
(
    trap '' XFSZ
    ulimit -f 24
    exec "$QUILLFORM" --batch --keep-going strip.obj tex.jpg scene.wrl > out.txt 2> err.txt
)
status=$?
set -e
[ "$status" = 3 ] || fail "--keep-going past the size limit, no scene before: status $status"
[ ! -e scene.wrl ] || fail "--keep-going past the size limit: a cut scene was put in place"
grep -qx 'quillform: scene.wrl: not made: writes to the new one failed' err.txt ||
    fail "--keep-going past the size limit, no scene before: $(cat err.txt)"
no_hidden_left "--keep-going past the size limit, no scene before"
no_work_left

# A conversion replaces the earlier scene only at its end. While it runs, the scene is
# the earlier one and the new one grows in the run's hidden stage beside it.
strip_model 200000 > big.obj
cp old.wrl big.wrl
"$QUILLFORM" --batch big.obj tex.jpg big.wrl > big.log 2>&1 &
pid=$!
seen_aside=no
while kill -0 "$pid" 2> /dev/null; do
    if compgen -G '.quillform.*.??????/output' > /dev/null; then
        same=yes
        cmp -s old.wrl big.wrl || same=no
        # Still aside after the comparison: the comparison saw the scene before the
        # rename, which takes the staged name away at the same moment.
        if compgen -G '.quillform.*.??????/output' > /dev/null; then
            [ "$same" = yes ] || fail "the scene changed while the run was writing"
            seen_aside=yes
        fi
    fi
    sleep 0.01
done
wait "$pid" || fail "big conversion: status $?; $(cat big.log)"
[ "$seen_aside" = yes ] || fail "no hidden scene seen while the run was writing"
grep -qx 'url "tex.jpg"' <(tr -d '\r' < big.wrl) || fail "big.wrl was not written"
no_hidden_left "big conversion"
no_work_left

# The new scene keeps the earlier one's permissions, and a scene reached through a
# symbolic link is written through it: the link stays.
cp old.wrl kept.wrl
chmod 640 kept.wrl
mkdir elsewhere
cp old.wrl elsewhere/target.wrl
ln -s elsewhere/target.wrl linked.wrl
"$QUILLFORM" --batch model.obj tex.jpg kept.wrl > /dev/null
"$QUILLFORM" --batch model.obj tex.jpg linked.wrl > /dev/null
triangle_vrml tex.jpg > expected.wrl
cmp expected.wrl kept.wrl || fail "kept.wrl: not the new scene"
[ "$(stat -c %a kept.wrl)" = 640 ] || fail "kept.wrl: permissions $(stat -c %a kept.wrl)"
[ -L linked.wrl ] || fail "linked.wrl is no longer a link"
cmp expected.wrl elsewhere/target.wrl || fail "the link's target is not the new scene"
[ -z "$(ls -A elsewhere | grep '^\.')" ] || fail "left beside the link's target"
no_hidden_left "scenes with permissions and links"
no_work_left

# The folder script of the README and of the manual page, each as written there (the
# manual page's roff escapes read as man shows them), run as a file in a folder that
# holds only the models: it makes the scenes' folder, goes on past a model that
# fails, says which on standard error (where the failed run's own last line and the
# notes also are, standard output being quiet), and ends with status 1; the other
# models are converted.
source "$(dirname "$0")/../folder_script.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
for document in README.md packaging/quillform.1.in; do
    folder_script "$root/$document" > script.sh
    [ -s script.sh ] || fail "no folder script found in $document"
    mkdir -p folder/models folder/bin
    ln -s "$QUILLFORM" folder/bin/quillform
    cp model.obj folder/models/first.obj
    cp points.obj folder/models/second.obj
    printf 'mtllib gone.mtl\nusemtl a\n' | cat - model.obj > folder/models/third.obj
    printf 'usemtl b\nf 1/1 3/3 2/2\n' >> folder/models/third.obj
    set +e
    (cd folder && PATH="$PWD/bin:$PATH" sh ../script.sh) > loop.out 2> loop.err
    status=$?
    set -e
    [ "$status" = 1 ] || fail "$document: folder script: status $status; $(cat loop.err)"
    [ ! -s loop.out ] || fail "$document: folder script: standard output $(cat loop.out)"
    grep -qx 'models/second.obj: not converted (status 2)' loop.err ||
        fail "$document: folder script: $(cat loop.err)"
    grep -qx 'quillform: models/second.obj: Input past end of file (error 62)' loop.err ||
        fail "$document: folder script: no closing line: $(cat loop.err)"
    grep -qx 'quillform: models/third.obj: material library not read: gone.mtl' loop.err ||
        fail "$document: folder script: no note: $(cat loop.err)"
    [ "$(cd folder/scenes && ls)" = "$(printf 'first.wrl\nthird.wrl')" ] ||
        fail "$document: folder script: scenes $(ls folder/scenes)"
    rm -r folder script.sh
    no_work_left
done

# Work directories of runs that are gone. A run killed with SIGKILL cannot remove its
# own; the next run removes it, and one whose process is gone (its id free); it keeps
# one whose process lives, and one whose lock is held (a run whose id this process
# namespace does not see).
set -m
start_stopped_run "$QUILLFORM" killed.wrl
kill -s KILL "$pid"
wait_for_end "$pid"
set +m
killed_directory=$(compgen -G "$TMPDIR/quillform.$pid.*")
[ -d "$killed_directory" ] || fail "SIGKILL: the work directory is already gone"
# Its stage, with the part of the scene it had written, stays beside the scene too,
# until the next run that stages a file in this directory.
[ -n "$(ls -A | grep '^\.')" ] || fail "SIGKILL: no stage left beside the scene"
sh -c 'exit 0' &
dead=$!
wait "$dead"
mkdir "$TMPDIR/quillform.$dead.AbC123"
touch "$TMPDIR/quillform.$dead.AbC123/TEMP_V.TMP"
sleep 60 &
alive=$!
mkdir "$TMPDIR/quillform.$alive.AbC123" "$TMPDIR/quillform.$dead.LoCkEd"
# This shell holds the lock, as a live run does.
exec {held}< "$TMPDIR/quillform.$dead.LoCkEd"
flock -n "$held" || fail "the lock could not be taken"
"$QUILLFORM" --batch model.obj tex.jpg after.wrl > /dev/null || fail "the run after SIGKILL failed"
[ ! -e "$killed_directory" ] || fail "the killed run's work directory is still there"
[ ! -e killed.wrl ] || fail "the killed run's scene was put in place"
[ ! -e "$TMPDIR/quillform.$dead.AbC123" ] || fail "a dead process's work directory is still there"
[ -d "$TMPDIR/quillform.$alive.AbC123" ] || fail "a live process's work directory was removed"
[ -d "$TMPDIR/quillform.$dead.LoCkEd" ] || fail "a locked work directory was removed"
kill "$alive"
wait "$alive" 2> /dev/null || true
exec {held}<&-
rmdir "$TMPDIR/quillform.$alive.AbC123" "$TMPDIR/quillform.$dead.LoCkEd"
no_hidden_left "after a run killed outright"
no_work_left
echo "batch failure test passed"

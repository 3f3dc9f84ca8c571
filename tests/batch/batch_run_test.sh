#!/usr/bin/env bash
# One batch run at a time, as a script sees it: the screen's lines on standard
# output, each box on standard error, the exit status, the VRML file, names taken
# relative to the current directory, and no work files left on any way out (a
# conversion, No, --keep-going, SIGTERM, SIGINT). Without a display, and with a
# DISPLAY that names no server, which must not matter at all.
source "$(dirname "$0")/lib.sh"
mkdir "$work/bin"
cp "$QUILLFORM" "$work/bin/quillform"
quillform="$work/bin/quillform"
triangle_model > model.obj

# A free display number: no server answers there.
bogus=99
while [ -e "/tmp/.X11-unix/X$bogus" ]; do bogus=$((bogus + 1)); done

# A conversion, with no display and with one that names no server.
for display in unset ":$bogus"; do
    label="DISPLAY $display"
    set +e
    if [ "$display" = unset ]; then
        env -u DISPLAY "$quillform" --batch model.obj tex.jpg model.wrl > out.txt 2> err.txt
    else
        DISPLAY=$display "$quillform" --batch model.obj tex.jpg model.wrl > out.txt 2> err.txt
    fi
    status=$?
    set -e
    [ "$status" = 0 ] || fail "$label: status $status; $(cat err.txt)"
    { screen_lines model.obj tex.jpg model.wrl; progress_lines; } > expected.txt
    diff expected.txt out.txt ||
        fail "$label: standard output differs"
    [ ! -s err.txt ] || fail "$label: standard error: $(cat err.txt)"
    triangle_vrml tex.jpg > expected.wrl
    cmp expected.wrl model.wrl || fail "$label: model.wrl is not the expected file"
    [ "$(ls "$work/bin")" = quillform ] || fail "$label: wrote next to the program"
    no_work_left
    rm model.wrl out.txt err.txt expected.txt expected.wrl
done

# A missing model: the box on standard error, answered No, status 2, and a last line
# that names the file and the error. The VRML file was opened first, but under a
# temporary name: the run leaves no empty.wrl, and nothing hidden beside it.
set +e
"$quillform" --batch nothing.obj tex.jpg empty.wrl > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 2 ] || fail "missing model: status $status"
screen_lines nothing.obj tex.jpg empty.wrl > expected.txt
diff expected.txt out.txt || fail "missing model: standard output"
printf '%s\n' '--- Unhandled Error #53 ---' 'Line:65' 'File not found' 'Continue?' \
    '--- answered No' 'quillform: nothing.obj: File not found (error 53)' > expected.txt
diff expected.txt err.txt || fail "missing model: standard error"
[ ! -e empty.wrl ] || fail "missing model: empty.wrl should not exist"
[ -z "$(ls -A | grep '^\.')" ] || fail "missing model: left $(ls -A | grep '^\.')"
no_work_left

# The same with --keep-going: every box answered Yes, as a user pressing Yes
# throughout, and the run goes on to " Done ! ", but ends with status 3, since it
# answered boxes, and a last line naming the first error.
set +e
"$quillform" --batch --keep-going nothing.obj tex.jpg empty.wrl > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 3 ] || fail "--keep-going: status $status"
[ "$(tail -n 1 err.txt)" = 'quillform: nothing.obj: File not found (error 53)' ] ||
    fail "--keep-going: last line $(tail -n 1 err.txt)"
[ "$(grep -c '^--- Unhandled Error' err.txt)" -gt 1 ] || fail "--keep-going: $(cat err.txt)"
[ "$(grep -c '^--- answered Yes$' err.txt)" = "$(grep -c '^--- Unhandled Error' err.txt)" ] ||
    fail "--keep-going: not every box answered Yes"
! grep -q 'answered No' err.txt || fail "--keep-going: a box answered No"
[ "$(tail -n 1 out.txt)" = ' Done ! ' ] || fail "--keep-going: the run did not reach Done"
grep -qx 'url "tex.jpg"' <(tr -d '\r' < empty.wrl) || fail "--keep-going: no VRML written"
no_work_left

# The VRML file named as the model: refused (it would empty the model), status 2.
cp model.obj keep.obj
set +e
"$quillform" --batch model.obj tex.jpg ./model.obj > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 2 ] || fail "same name: status $status"
grep -qx 'Line:64' err.txt && grep -qx 'Bad file name' err.txt || fail "same name: $(cat err.txt)"
[ "$(tail -n 1 err.txt)" = 'quillform: ./model.obj: Bad file name (error 64)' ] ||
    fail "same name: last line $(tail -n 1 err.txt)"
cmp model.obj keep.obj || fail "same name: the model was changed"
no_work_left

# A texture name with a double quote, a backslash and an accented letter, given as
# UTF-8: the screen line shows it as typed, the VRML string escapes it.
set +e
"$quillform" --batch model.obj 'my"tex\é.jpg' accent.wrl > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 0 ] || fail "accented texture: status $status"
grep -qxF '? my"tex\é.jpg' out.txt || fail "accented texture: screen line"
triangle_vrml 'my\"tex\\é.jpg' > expected.wrl
cmp expected.wrl accent.wrl || fail "accented texture: VRML file"
no_work_left

# Signals: the work directory goes with the run, which ends as the signal says.
strip_model 40000 > big.obj
set -m # background jobs keep SIGINT, as in an interactive shell
for signal in TERM INT; do
    start_stopped_run "$quillform" big.wrl
    kill -s "$signal" "$pid"
    kill -s CONT "$pid"
    wait_for_end "$pid"
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: status $status"
    [ ! -e big.wrl ] || fail "SIG$signal: a part of big.wrl was left"
    [ -z "$(ls -A | grep '^\.')" ] || fail "SIG$signal: left $(ls -A | grep '^\.')"
    no_work_left
done
set +m
echo "batch run test passed"

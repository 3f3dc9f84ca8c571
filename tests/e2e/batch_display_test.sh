#!/usr/bin/env bash
# Batch mode never connects to a display, even when DISPLAY names a live one: an X
# server that logs every connection sees the batch run (and the command-line errors
# of a batch run, and help and version) make none, while one connection of xdpyinfo
# shows that it would log one.
source "$(dirname "$0")/lib.sh"
cd "$work"
cp "$(dirname "$QUILLFORM")/cube.obj" .

mkfifo "$work/audited"
Xvfb -displayfd 3 -audit 4 -screen 0 640x480x24 -nolisten tcp -noreset 3> "$work/audited" \
    > "$work/audit.log" 2>&1 &
read -r -t 10 number < "$work/audited" || fail "Xvfb did not start"
export DISPLAY=":$number"
connections() { grep -c 'connected from' "$work/audit.log" || true; }

xdpyinfo > /dev/null
for _ in $(seq 50); do [ "$(connections)" -ge 1 ] && break; sleep 0.1; done
before=$(connections)
[ "$before" -ge 1 ] || fail "the server logs no connections: $(cat "$work/audit.log")"

status=0
"$QUILLFORM" --batch cube.obj cube.jpg cube.wrl > out.txt 2> err.txt || status=$?
[ "$status" = 0 ] || fail "batch: status $status; $(cat err.txt)"
[ ! -s err.txt ] || fail "batch: standard error: $(cat err.txt)"
[ "$(tail -n 1 out.txt)" = ' Done ! ' ] || fail "batch: $(cat out.txt)"
status=0
"$QUILLFORM" --batch missing.obj cube.jpg x.wrl > /dev/null 2> err.txt || status=$?
[ "$status" = 2 ] || fail "batch error: status $status"
grep -qx -- '--- answered No' err.txt || fail "batch error: $(cat err.txt)"
for arguments in "--help" "--version" "--batch a.obj b.jpg c.wrl d" "--batch --bogus a b c" \
    "--scale 0 --batch a b c" "-q --batch a" "--batch --quiet --z-up --gather --no-textures cube.obj cube.jpg quiet.wrl"; do
    # shellcheck disable=SC2086
    "$QUILLFORM" $arguments > /dev/null 2>&1 || true
done
sleep 0.5
[ "$(connections)" = "$before" ] ||
    fail "$(($(connections) - before)) connection(s) made: $(tail -n 4 "$work/audit.log")"
echo "batch display test passed"

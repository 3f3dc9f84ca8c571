#!/usr/bin/env bash
# A whole conversion in the real window: the answers typed with xdotool after each
# "? ", the worked example's VRML file written next to the program (which was
# started from another directory), the work files gone, the final screen pixel for
# pixel as expected with "Press any key to continue" on row 25, a key press and exit
# status 0. Then a run closed at the second question ends with status 0 and leaves
# no work files.
source "$(dirname "$0")/lib.sh"
start_x

app="$work/app"
mkdir -p "$app" "$work/elsewhere"
copy_program "$app"
triangle_model > "$app/model.obj"

# The final screen: 27 rows went through the 24-row scrolling region, so the first
# four scrolled away; row 25 holds the prompt.
final_screen model.obj tex.jpg model.wrl | "$PROBE" expected-text > "$work/final.ppm"

cd "$work/elsewhere"
launch run "$app/quillform"
main=$(find_window Untitled)
type_answers "$main" model.obj tex.jpg model.wrl

# The screen settles on the final picture once the conversion is done.
for _ in $(seq 100); do
    import -window "$main" "$work/shot.png"
    differing=$(compare -metric AE "$work/shot.png" "$work/final.ppm" null: 2>&1) || true
    [ "$differing" = 0 ] && break
    sleep 0.2
done
if [ "$differing" != 0 ]; then
    cp "$work/shot.png" "${TMPDIR:-/tmp}/converter_test_final_screen.png"
    fail "final screen: $differing pixels differ (kept in ${TMPDIR:-/tmp}/converter_test_final_screen.png;" \
        "files: $(ls "$app" | tr '\n' ' '))"
fi

expected=$(triangle_vrml tex.jpg | od -An -c)
[ "$(od -An -c "$app/model.wrl")" = "$expected" ] || fail "model.wrl is not the expected file"
ls "$app"/TEMP_* 2> /dev/null && fail "work files left behind"
[ -z "$(ls "$work/elsewhere")" ] || fail "files written in the starting directory"

press_in "$main" space
[ "$(wait_status run)" = 0 ] || fail "exit status $(cat "$work/run.status")"

# Closed at the second question.
rm "$app/model.wrl"
launch closed "$app/quillform"
main=$(find_window Untitled)
type_answers "$main" model.obj
close_window "$main"
[ "$(wait_status closed)" = 0 ] || fail "closed: exit status $(cat "$work/closed.status")"
[ "$(ls "$app")" = "$(printf 'model.obj\nquillform\nquillform-window.so')" ] ||
    fail "left behind: $(ls "$app")"
echo "converter test passed"

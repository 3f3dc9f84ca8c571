#!/usr/bin/env bash
# The three answers given on the command line, in the real window: each is typed
# into the line editor after its "? " as a user would type it (a long texture name
# wraps onto the next row), names resolve against the program's directory, and the
# rest is the interactive program's, but for the line that says where the scene was
# written: the final screen pixel for pixel, the VRML file, "Press any key to
# continue" waiting for a key, then exit status 0. The options of the scene given on
# the window's command line shape its scene.
source "$(dirname "$0")/lib.sh"
start_x

app="$work/app"
mkdir -p "$app" "$work/elsewhere"
copy_program "$app"
triangle_model > "$app/model.obj"
# 85 characters: "? " and the first 78 fill a row, the last 7 wrap onto the next.
texture="textures/$(printf 'w%.0s' $(seq 69))ood.jpg"
[ ${#texture} = 85 ] || fail "texture name of ${#texture} characters"

# The final screen: 28 rows went through the 24-row scrolling region, so the first
# five scrolled away; row 25 holds the prompt.
final_screen model.obj "$texture" model.wrl "$(cd "$app" && pwd -P)/model.wrl" |
    "$PROBE" expected-text > "$work/final.ppm"

cd "$work/elsewhere"
launch run "$app/quillform" model.obj "$texture" model.wrl
main=$(find_window Untitled)

for _ in $(seq 100); do
    import -window "$main" "$work/shot.png"
    differing=$(compare -metric AE "$work/shot.png" "$work/final.ppm" null: 2>&1) || true
    [ "$differing" = 0 ] && break
    sleep 0.2
done
if [ "$differing" != 0 ]; then
    cp "$work/shot.png" "${TMPDIR:-/tmp}/answers_test_final_screen.png"
    fail "final screen: $differing pixels differ (kept in" \
        "${TMPDIR:-/tmp}/answers_test_final_screen.png; files: $(ls "$app" | tr '\n' ' '))"
fi
grep -qxF "url \"$texture\"" <(tr -d '\r' < "$app/model.wrl") || fail "model.wrl: url line"
grep -qx '0 1 0,' <(tr -d '\r' < "$app/model.wrl") || fail "model.wrl: points"
ls "$app"/TEMP_* 2> /dev/null && fail "work files left behind"
[ -z "$(ls "$work/elsewhere")" ] || fail "files written in the starting directory"

# The key wait is the interactive program's: nothing ends it but a key.
sleep 0.5
[ ! -s "$work/run.status" ] || fail "ended without a key press"
press_in "$main" space
[ "$(wait_status run)" = 0 ] || fail "exit status $(cat "$work/run.status")"

# The options of the scene on the window's command line: the points scaled and turned
# ((x, y, z) to (x, z, -y), doubled), no texture.
launch options "$app/quillform" --scale 2 --z-up --no-textures model.obj tex.jpg options.wrl
main=$(find_window Untitled)
for _ in $(seq 100); do
    [ "$(tail -c 3 "$app/options.wrl" 2> /dev/null)" = $'}\r\n' ] && break
    sleep 0.1
done
# A key pressed before the program waits for one may be taken by nothing: pressed
# until the program ends.
for _ in $(seq 50); do
    [ -s "$work/options.status" ] && break
    press_in "$main" space 2> /dev/null || true
    sleep 0.2
done
[ "$(wait_status options)" = 0 ] || fail "options: exit status $(cat "$work/options.status")"
[ "$(tr -d '\r' < "$app/options.wrl" | sed -n '/^point \[$/,/^]$/p' | tr '\n' ' ')" = \
    "point [ 0 0 0, 2 0 0, 0 0 -2, 0.0 0.0 0.0 ] " ] || fail "options: $(cat "$app/options.wrl")"
! grep -Eq 'ImageTexture|texCoord' "$app/options.wrl" || fail "options: a texture was written"
echo "answers test passed"

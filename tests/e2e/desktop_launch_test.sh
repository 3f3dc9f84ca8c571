#!/usr/bin/env bash
# The window as a desktop starts it. It carries the class that the desktop entry
# names (StartupWMClass), set before the window manager takes the window on, and
# keeps its title "Untitled". Opened with a model in a subfolder, by its full path as
# "Open with" gives it, the typed texture and scene names are taken against the
# model's directory: the scene lands beside its model, and the last lines of the
# screen say where (the final screen pixel for pixel). A model given relative to the
# program's directory, with a scene typed into a folder of its own, gets a url that
# finds the texture beside the model. A name that the window cannot take is shown in
# a box titled "Quillform" and in one line on standard error, and the program ends
# with status 2 once the box is answered; started from a terminal, it shows the line
# alone and ends at once.
source "$(dirname "$0")/lib.sh"
start_x
root=$(cd "$(dirname "$0")/../.." && pwd)

app="$work/app"
mkdir -p "$app/sub" "$app/scenes" "$work/models/sub" "$work/elsewhere"
copy_program "$app"
triangle_model > "$work/models/sub/model.obj"
triangle_model > "$app/sub/model.obj"
cd "$work/elsewhere"

# The class, as the window manager saw it, and the title.
model="$work/models/sub/model.obj"
launch open "$app/quillform" "$model"
main=$(find_window Untitled)
class=$(sed -n 's/^StartupWMClass=//p' "$root/packaging/quillform.desktop")
[ "$class" = Quillform ] || fail "the desktop entry's StartupWMClass is '$class'"
[ "$(xprop -id "$main" WM_CLASS)" = 'WM_CLASS(STRING) = "quillform", "Quillform"' ] ||
    fail "$(xprop -id "$main" WM_CLASS)"
# Openbox notes the class it read when it took the window on.
[ "$(xprop -id "$main" _OB_APP_CLASS)" = "_OB_APP_CLASS(UTF8_STRING) = \"$class\"" ] ||
    fail "the window manager saw $(xprop -id "$main" _OB_APP_CLASS)"
[ "$(xprop -id "$main" WM_NAME)" = 'WM_NAME(STRING) = "Untitled"' ] || fail "$(xprop -id "$main" WM_NAME)"

# "Open with" on a model in a subfolder: the scene beside it, and the screen says so.
scene_path="$(cd "$work/models/sub" && pwd -P)/model.wrl"
final_screen "$model" tex.jpg model.wrl "$scene_path" | "$PROBE" expected-text > "$work/final.ppm"
type_answers "$main" tex.jpg model.wrl
for _ in $(seq 100); do
    import -window "$main" "$work/shot.png"
    differing=$(compare -metric AE "$work/shot.png" "$work/final.ppm" null: 2>&1) || true
    [ "$differing" = 0 ] && break
    sleep 0.2
done
if [ "$differing" != 0 ]; then
    cp "$work/shot.png" "${TMPDIR:-/tmp}/desktop_launch_test_final_screen.png"
    fail "final screen: $differing pixels differ (kept in" \
        "${TMPDIR:-/tmp}/desktop_launch_test_final_screen.png)"
fi
triangle_vrml tex.jpg > "$work/expected.wrl"
cmp "$work/expected.wrl" "$work/models/sub/model.wrl" || fail "Open with: not the expected scene"
press_in "$main" space
[ "$(wait_status open)" = 0 ] || fail "Open with: exit status $(cat "$work/open.status")"
[ "$(ls "$app")" = "$(printf 'quillform\nquillform-window.so\nscenes\nsub')" ] ||
    fail "Open with: wrote $(ls "$app")"
[ "$(ls "$app/sub")" = model.obj ] || fail "Open with: wrote $(ls "$app/sub")"
[ -z "$(ls "$work/elsewhere")" ] || fail "Open with: wrote in the starting directory"

# A model relative to the program's directory, the scene typed into a folder beside
# the model's: the url names the texture from there.
launch shell "$app/quillform" sub/model.obj
main=$(find_window Untitled)
type_answers "$main" tex.jpg ../scenes/model.wrl
for _ in $(seq 100); do
    [ -f "$app/scenes/model.wrl" ] && ! compgen -G "$app/TEMP_*" > /dev/null && break
    sleep 0.1
done
sleep 0.3
press_in "$main" space
[ "$(wait_status shell)" = 0 ] || fail "a scene of its own: exit status $(cat "$work/shell.status")"
triangle_vrml ../sub/tex.jpg > "$work/expected.wrl"
cmp "$work/expected.wrl" "$app/scenes/model.wrl" || fail "a scene of its own: not the expected scene"

# Names the window cannot take: a box and a line, and status 2 after OK.
long="$work/$(printf 'n%.0s' $(seq 260)).obj"
rows=("$work/models/mod€l.obj|'$work/models/mod€l.obj' holds a character that code page 437, the program's character set, lacks"
    "$long|a name is longer than 255 characters")
for row in "${rows[@]}"; do
    name=${row%%|*}
    problem=${row#*|}
    launch refused "$app/quillform" "$name"
    box=$(find_window Quillform)
    wait_log refused "$problem"
    [ "$(cat "$work/refused.log")" = "quillform: $problem (quillform --help shows the usage)" ] ||
        fail "refused: $(cat "$work/refused.log")"
    [ "$(xprop -id "$box" WM_CLASS)" = 'WM_CLASS(STRING) = "quillform", "Quillform"' ] ||
        fail "refused: the box's $(xprop -id "$box" WM_CLASS)"
    # The box is as wide as its longest line (in 8-pixel glyphs, within margins of 16),
    # the problem, cut at 76 characters.
    length=$(printf '%s' "$problem" | wc -m)
    [ "$length" -le 76 ] || length=76
    [ "$(window_size "$box")" = "$((length * 8 + 32))x$((16 + 2 * 16 + 16 + 24 + 16 + (${#problem} > 76 ? 16 : 0)))" ] ||
        fail "refused: box of $(window_size "$box") for '$problem'"
    sleep 0.3
    [ ! -s "$work/refused.status" ] || fail "refused: ended before the box was answered"
    press_in "$box" Return
    [ "$(wait_status refused)" = 2 ] || fail "refused: exit status $(cat "$work/refused.status")"
    rm "$work/refused.status"
done

# From a terminal, whose user reads the line, no box holds the shell up: the run
# ends by itself, with the line on the terminal.
status=0
timeout 20 script -qec "'$app/quillform' '$long'" /dev/null > "$work/terminal.txt" 2>&1 || status=$?
[ "$status" = 2 ] || fail "from a terminal: status $status; $(cat "$work/terminal.txt")"
grep -qF "a name is longer than 255 characters" "$work/terminal.txt" ||
    fail "from a terminal: $(cat "$work/terminal.txt")"
[ -z "$(ls "$work/elsewhere")" ] || fail "wrote in the starting directory"
echo "desktop launch test passed"

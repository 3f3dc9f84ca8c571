#!/usr/bin/env bash
# The Debian package: scripts/make_package.sh builds it from the tree under test;
# lintian finds no error in it; it holds the program and its image helper, the manual
# page, a desktop entry that desktop-file-validate accepts, the icon and the example,
# and depends on the libraries the program links. Installed with dpkg, it converts the
# example as an unprivileged user: in a batch run (and a model whose texture the
# installed helper converts) and in the window from a shell in another
# directory, whose work files and scene stay in that directory (the user cannot
# write /usr/bin); in the window opened by the desktop entry's command with one
# name, from the home directory as a launcher starts it, the other two names typed,
# and by "Open with" through GIO on a model in a subfolder, the scene landing beside
# its model each time; and a folder of models through the folder script of the
# README and of the installed manual page, each as written there.
# Installing needs root (the tests run as root on CI); without it the test is skipped
# after the checks of the package itself.
source "$(dirname "$0")/../e2e/lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(dirname "$QUILLFORM")

package=$("$root/scripts/make_package.sh" "$build") || fail "make_package.sh failed"
[[ "$(basename "$package")" =~ ^quillform_[0-9]+\.[0-9]+\.[0-9]+_$(dpkg --print-architecture)\.deb$ ]] ||
    fail "package named $package"

# No error from lintian; what else it says is shown, for the record.
lintian --fail-on error --display-level '>=info' "$package" > "$work/lintian.txt" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.txt")"
grep -v '^running with root privileges' "$work/lintian.txt" || true
! grep -q '^E: ' "$work/lintian.txt" || fail "lintian: $(grep '^E: ' "$work/lintian.txt")"

# What the package holds, and what it depends on.
dpkg-deb -x "$package" "$work/unpacked"
for file in usr/bin/quillform usr/libexec/quillform/quillform-image-helper \
    usr/lib/quillform/quillform-window.so \
    usr/share/man/man1/quillform.1.gz \
    usr/share/applications/quillform.desktop usr/share/icons/hicolor/scalable/apps/quillform.svg \
    usr/share/doc/quillform/copyright usr/share/doc/quillform/changelog.gz \
    usr/share/doc/quillform/examples/cube.obj usr/share/doc/quillform/examples/cube.jpg; do
    [ -f "$work/unpacked/$file" ] || fail "the package lacks $file"
done
entry=$work/unpacked/usr/share/applications/quillform.desktop
desktop-file-validate "$entry" > "$work/validate.txt" 2>&1 || fail "desktop entry: $(cat "$work/validate.txt")"
[ ! -s "$work/validate.txt" ] || fail "desktop entry: $(cat "$work/validate.txt")"
grep -qx 'MimeType=model/obj;' "$entry" || fail "the desktop entry does not open model/obj"
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libglut3.12 libglew2.2 libx11-6 libstdc++6; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

if [ "$(id -u)" != 0 ]; then
    echo "package test: installing needs root; skipped"
    exit 77
fi

# Installed with dpkg; removed again at the end unless it was installed before.
installed_before=no
dpkg-query -W -f='${Status}' quillform 2> /dev/null | grep -q 'install ok installed' &&
    installed_before=yes
user=quillform-test
made_user=no
id "$user" > /dev/null 2>&1 || { useradd --create-home --shell /bin/bash "$user"; made_user=yes; }
undo() {
    [ "$installed_before" = yes ] || dpkg --purge quillform > /dev/null 2>&1 || true
    [ "$made_user" = no ] || userdel --remove "$user" > /dev/null 2>&1 || true
}
trap 'status=$?; undo; (exit $status); cleanup' EXIT
dpkg -i "$package" > "$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
[ "$(command -v quillform)" = /usr/bin/quillform ] || fail "quillform is not on the PATH"
man -w quillform > /dev/null || fail "man cannot find quillform(1)"

home=$(getent passwd "$user" | cut -d: -f6)
as_user() { # command...
    runuser -u "$user" -- env HOME="$home" DISPLAY="${DISPLAY:-}" PATH=/usr/bin:/bin "$@"
}
as_user bash -c 'rm -rf ~/shell ~/models ~/*.wrl && mkdir ~/shell ~/models &&
    cp /usr/share/doc/quillform/examples/cube.* ~/models/'
# The scene the program under test writes for the example, to compare with.
(cd "$work" && cp "$build/cube.obj" "$build/cube.jpg" . &&
    "$QUILLFORM" --batch cube.obj cube.jpg expected.wrl > /dev/null) || fail "reference conversion"

# A batch run from a shell in another directory.
as_user bash -c 'cd ~/shell && quillform --batch ../models/cube.obj cube.jpg batch.wrl' \
    > "$work/batch.out" 2> "$work/batch.err" || fail "batch run: $(cat "$work/batch.err")"
cmp "$work/expected.wrl" "$home/shell/batch.wrl" || fail "batch run: not the expected scene"

# A texture that needs converting: the installed program finds its installed helper.
convert -size 8x8 xc:red "$work/red.tga"
cp "$work/red.tga" "$home/models/red.tga"
chmod 644 "$home/models/red.tga"
as_user bash -c 'cd ~/models && printf "newmtl a\nmap_Kd red.tga\nnewmtl b\nKd 1 0 0\n" > t.mtl &&
    printf "mtllib t.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl a\nf 1/1 2/2 3/3\nusemtl b\nf 1/1 2/2 3/3\n" > t.obj &&
    quillform --batch t.obj red.jpg t.wrl' > "$work/texture.out" 2> "$work/texture.err" ||
    fail "texture run: $(cat "$work/texture.err")"
grep -qx ' texture converted to PNG: t_textures/red.png' "$work/texture.out" ||
    fail "texture run: $(grep texture "$work/texture.out")"
[ -f "$home/models/t_textures/red.png" ] || fail "texture run: no PNG"

# The window, from a shell in that directory, the three names typed: the program's
# directory cannot be written, so the names and the work files are the shell's.
start_x
launch shell as_user bash -c 'cd ~/shell && exec quillform'
main=$(find_window Untitled)
type_answers "$main" ../models/cube.obj cube.jpg window.wrl
for _ in $(seq 100); do [ -f "$home/shell/window.wrl" ] && ! compgen -G "$home/shell/TEMP_*" > /dev/null && break; sleep 0.1; done
sleep 0.3
press_in "$main" space
[ "$(wait_status shell)" = 0 ] || fail "window from a shell: status $(cat "$work/shell.status")"
cmp "$work/expected.wrl" "$home/shell/window.wrl" || fail "window from a shell: not the expected scene"
! compgen -G "$home/shell/TEMP_*" > /dev/null || fail "window from a shell: work files left"
[ "$(ls /usr/bin/TEMP_* 2> /dev/null)" = "" ] || fail "work files in /usr/bin"

# The desktop entry's command with the one file a launcher passes, started in the
# home directory: the model's name is the first answer, the other two are asked and
# taken against the model's directory, where the scene lands.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/quillform.desktop)
read -r -a command <<< "${exec_line/\%f/$home/models/cube.obj}"
launch entry as_user bash -c 'cd ~ && exec "$@"' launcher "${command[@]}"
main=$(find_window Untitled)
[ "$(xprop -id "$main" WM_CLASS)" = 'WM_CLASS(STRING) = "quillform", "Quillform"' ] ||
    fail "desktop entry: $(xprop -id "$main" WM_CLASS)"
grep -qx 'StartupWMClass=Quillform' /usr/share/applications/quillform.desktop ||
    fail "the desktop entry names no StartupWMClass=Quillform"
type_answers "$main" cube.jpg entry.wrl
for _ in $(seq 100); do [ -f "$home/models/entry.wrl" ] && ! compgen -G "$home/TEMP_*" > /dev/null && break; sleep 0.1; done
sleep 0.3
press_in "$main" space
[ "$(wait_status entry)" = 0 ] || fail "desktop entry: status $(cat "$work/entry.status")"
cmp "$work/expected.wrl" "$home/models/entry.wrl" || fail "desktop entry: not the expected scene"
[ ! -e "$home/entry.wrl" ] || fail "desktop entry: the scene went to the home directory"
! compgen -G "$home/TEMP_*" > /dev/null || fail "desktop entry: work files left"

# "Open with" as a desktop does it, through GIO and the installed entry, on a model in
# a subfolder: the scene lands beside the model, its url finds the texture there.
as_user bash -c 'mkdir -p ~/models/sub && cp ~/models/cube.* ~/models/sub/'
as_user bash -c 'cd ~ && exec gio launch /usr/share/applications/quillform.desktop "$1"' \
    gio "$home/models/sub/cube.obj" > "$work/gio.log" 2>&1 || fail "gio launch: $(cat "$work/gio.log")"
main=$(find_window Untitled)
type_answers "$main" cube.jpg cube.wrl
for _ in $(seq 100); do [ -f "$home/models/sub/cube.wrl" ] && ! compgen -G "$home/TEMP_*" > /dev/null && break; sleep 0.1; done
sleep 0.3
press_in "$main" space
# The launched program is no child of this shell: its window going is its end.
for _ in $(seq 100); do xwininfo -id "$main" > /dev/null 2>&1 || break; sleep 0.1; done
! xwininfo -id "$main" > /dev/null 2>&1 || fail "Open with: the window stayed after the key"
cmp "$work/expected.wrl" "$home/models/sub/cube.wrl" || fail "Open with: not the expected scene"
[ ! -e "$home/cube.wrl" ] || fail "Open with: the scene went to the home directory"

# A folder of models through the folder script, as the README and the installed
# manual page show it (man lays the page out; the script is indented in it).
source "$root/tests/folder_script.sh"
folder_script "$root/README.md" > "$work/readme_script.sh"
as_user man quillform 2> /dev/null | sed -n '/^ *#!\/bin\/sh$/,/^ *exit \$failed$/p' |
    sed 's/^       //' > "$work/manual_script.sh"
for script in readme_script manual_script; do
    [ -s "$work/$script.sh" ] || fail "$script: no folder script found"
    cp "$work/$script.sh" "$home/folder_script.sh"
    chmod 644 "$home/folder_script.sh"
    as_user bash -c 'rm -rf ~/folder && mkdir -p ~/folder/models &&
        cp /usr/share/doc/quillform/examples/cube.obj ~/folder/models/one.obj &&
        cp /usr/share/doc/quillform/examples/cube.obj ~/folder/models/two.obj'
    as_user bash -c 'cd ~/folder && sh ../folder_script.sh' > "$work/$script.out" 2> "$work/$script.err" ||
        fail "$script: status $?; $(cat "$work/$script.err")"
    [ ! -s "$work/$script.out" ] && [ ! -s "$work/$script.err" ] ||
        fail "$script: $(cat "$work/$script.out" "$work/$script.err")"
    [ "$(ls "$home/folder/scenes")" = "$(printf 'one.wrl\ntwo.wrl')" ] ||
        fail "$script: scenes $(ls "$home/folder/scenes")"
    for scene in one two; do
        grep -qx 'url "texture.jpg"' <(tr -d '\r' < "$home/folder/scenes/$scene.wrl") ||
            fail "$script: $scene.wrl is not a scene"
    done
done
echo "package test passed"

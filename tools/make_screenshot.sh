#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture of the window after converting the
# example: builds the program, runs a copy of it in a private X server (Xvfb with
# openbox), types cube.obj, cube.jpg and cube.wrl, and captures the window once the
# conversion is done. Needs the test packages (scripts/install_deps.sh test).
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/build/release" --target quillform -j"$(nproc)" > /dev/null
start_x

app="$work/app"
mkdir -p "$app"
cp "$root/build/release/quillform" "$root/examples/cube.obj" "$root/examples/cube.jpg" "$app/"
launch run "$app/quillform"
main=$(find_window Untitled)
type_answers "$main" cube.obj cube.jpg cube.wrl
for _ in $(seq 100); do
    [ -s "$app/cube.wrl" ] && ! ls "$app"/TEMP_* > /dev/null 2>&1 && break
    sleep 0.2
done
sleep 1
import -window "$main" "$root/docs/screenshot.png"
press_in "$main" space
wait_status run > /dev/null
echo "wrote $root/docs/screenshot.png"

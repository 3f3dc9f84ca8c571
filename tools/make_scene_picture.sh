#!/usr/bin/env bash
# Makes docs/scene.png, the README's picture of what the user gets: the example cube
# converted in batch mode, then rendered by view3dscene (an independent VRML viewer)
# in a private X server, seen from a corner. Needs the test packages
# (scripts/install_deps.sh test).
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/build/release" --target quillform -j"$(nproc)" > /dev/null
start_x bare

cd "$work"
cp "$root/examples/cube.obj" "$root/examples/cube.jpg" .
"$root/build/release/quillform" --batch cube.obj cube.jpg cube.wrl > /dev/null ||
    fail "the conversion failed"
# The viewpoint lives in a scene of its own that includes the converted file as is.
printf '%s\n' '#VRML V2.0 utf8' \
    'Viewpoint { position 3.2 2.6 4.2 orientation -0.55 0.8 0.2 0.8 }' \
    'Inline { url "cube.wrl" }' > view.wrl
view3dscene view.wrl --geometry 400x400 --anti-alias 4 --screenshot 0 scene.png \
    > view3dscene.log 2>&1 || fail "view3dscene failed: $(cat view3dscene.log)"
# A small file: the picture has few colours worth keeping.
convert scene.png -strip -colors 64 "PNG8:$root/docs/scene.png"
echo "wrote $root/docs/scene.png"

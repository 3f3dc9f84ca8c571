#!/usr/bin/env bash
# Installs the Debian packages that building needs, and with "package" what
# scripts/make_package.sh needs, with "test" what the tests and tools need (the
# package's too, the VRML readers, the models of Debian packages, the readers' npm
# packages), with "bench" what the benchmarks need as well; only what is missing.
# Usage: scripts/install_deps.sh run|package|test|bench
# Every package is named here. tests/tools.txt lists each external command with its
# package, and tests/tools_check.sh checks that the package is named here too.
set -euo pipefail
need=${1:-run}
# Building and starting the program: tools, then libraries.
packages=(cmake make gcc g++ pkgconf apt bash coreutils dpkg grep
          freeglut3-dev libglew-dev libglu1-mesa-dev libx11-dev libxext-dev libxtst-dev
          libgl1-mesa-dri googletest libmagickwand-6.q16-dev zlib1g-dev)
if [ "$need" = package ] || [ "$need" = test ] || [ "$need" = bench ]; then
    # The Debian package: stripping, compression, the dependencies of the program.
    packages+=(binutils gzip dpkg-dev findutils sed)
fi
if [ "$need" = test ] || [ "$need" = bench ]; then
    # The tests' tools: compilers and format check, the private X server and window
    # manager, keys and window queries, the window manager's close action asked for
    # a window whatever holds the focus, screenshots, the VRML reader and viewer, and
    # the shell utilities the scripts call.
    packages+=(clang clang-format xvfb openbox xdotool wmctrl x11-utils x11-xserver-utils
               imagemagick-6.q16 view3dscene libc-bin dash diffutils findutils mawk sed
               util-linux bsdutils)
    # The sanitizer and fuzzer runtimes of clang; the locale sources for localedef;
    # the OBJ files the converter's regression test reads.
    packages+=(libclang-rt-14-dev locales assimp-testmodels)
    # The package's checks and its installed use: lintian, the desktop entry's
    # validator, a user without privileges, the manual page's lookup, and GIO,
    # which launches the entry as a desktop's "Open with" does.
    packages+=(lintian desktop-file-utils passwd man-db libglib2.0-bin)
    # The independent VRML readers of tests/e2e/readers_test.sh: VTK's importer and Coin
    # (FreeCAD's scene graph) as modules of Debian's Python, MeshLab, Blender, KiCad's
    # VRML plugin (its 3D models, a recommendation of 1 GB, are not needed). Debian's
    # stellarium-data holds the Sterngarten scene and the asteroid 243ida (246 MB, the
    # largest download); Assimp's tool makes the picture test's reference of vertex colours.
    packages+=(python3 python3-minimal python3-vtk9 python3-pivy meshlab blender kicad
               stellarium-data assimp-utils tar)
    # Node for three.js and x3d-tidy, whose npm packages are installed below: the
    # machine's own (Node 20 with npm, on the machines this runs on), else Debian's.
    if ! command -v node > /dev/null 2>&1; then
        packages+=(nodejs)
    fi
fi
if [ "$need" = bench ]; then
    # The start-up benchmark's other peer; GNU time and perf for the floor benchmark's
    # peak memory and system call counts.
    packages+=(openctm-tools time linux-perf)
fi
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
# A machine whose Node comes with npm (the NodeSource build) needs no Debian npm.
if [ "$need" = test ] || [ "$need" = bench ]; then
    command -v npm > /dev/null 2>&1 || missing+=(npm)
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ "$need" = test ] || [ "$need" = bench ] || exit 0

root=$(cd "$(dirname "$0")/.." && pwd)
# The picture test's models from two packages that are programs (a game, a paint
# program) with dependencies that the tests do not need: only their .deb files are
# downloaded, and the models taken out of them, into build/debian-models/PACKAGE/.
models=$root/build/debian-models
for package in bouncy lazpaint-qt5; do
    [ -f "$models/$package/.complete" ] && continue
    echo "Taking the models out of $package"
    rm -rf "$models/$package" "$models/$package.download"
    mkdir -p "$models/$package.download"
    (cd "$models/$package.download" && apt-get download -qq "$package") ||
        { $sudo apt-get update -qq && (cd "$models/$package.download" && apt-get download -qq "$package"); }
    dpkg-deb -x "$models/$package.download"/*.deb "$models/$package"
    rm -rf "$models/$package.download"
    touch "$models/$package/.complete"
done

# three.js and x3d-tidy at the versions of tests/e2e/readers_js/package-lock.json, without
# their install scripts (skia-canvas's would fetch a binary from outside the registry;
# tests/e2e/readers_js/x3d_tidy_node20.cjs stands in for it). Again only when the lock
# file changed since the last install.
js=$root/tests/e2e/readers_js
lock=$(sha256sum "$js/package-lock.json" | cut -d' ' -f1)
if [ "$(cat "$js/node_modules/.installed" 2>/dev/null)" != "$lock" ]; then
    echo "Installing the readers' npm packages"
    (cd "$js" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    echo "$lock" > "$js/node_modules/.installed"
fi

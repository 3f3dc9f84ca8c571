#!/usr/bin/env bash
# Installs the Debian packages that building needs, and with "package" what
# scripts/make_package.sh needs, with "test" what the tests need (the package's too),
# with "bench" what the tests, the benchmarks and tools/sterngarten_pictures.sh need;
# only when some are missing.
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
    # manager, keys and window queries, screenshots, the VRML reader and viewer, and
    # the shell utilities the scripts call.
    packages+=(clang clang-format xvfb openbox xdotool x11-utils x11-xserver-utils
               imagemagick-6.q16 view3dscene libc-bin dash diffutils findutils mawk sed
               util-linux)
    # The sanitizer and fuzzer runtimes of clang; the locale sources for localedef;
    # the OBJ files the converter's regression test reads.
    packages+=(libclang-rt-14-dev locales assimp-testmodels)
    # The package's checks and its installed use: lintian, the desktop entry's
    # validator, a user without privileges, the manual page's lookup.
    packages+=(lintian desktop-file-utils passwd man-db)
fi
if [ "$need" = bench ]; then
    # The start-up benchmark's peers and its real model (246 MB, also the one that
    # tools/sterngarten_pictures.sh renders), kept out of the tests' set so that a
    # fresh machine's test run stays short.
    packages+=(assimp-utils openctm-tools stellarium-data)
fi
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

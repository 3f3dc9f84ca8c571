#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs,
# only when some are missing. "pictures" is "test" with the Sterngarten scene that
# tools/sterngarten_pictures.sh renders by hand. Usage: scripts/install_deps.sh run|test|pictures
# Every package is named here. tests/tools.txt lists each external command with its
# package, and tests/tools_check.sh checks that the package is named here too.
set -euo pipefail
need=${1:-run}
pictures=no
if [ "$need" = pictures ]; then
    pictures=yes
    need=test
fi
# Building and starting the program: tools, then libraries.
packages=(cmake make gcc g++ pkgconf apt bash coreutils dpkg grep
          freeglut3-dev libglew-dev libglu1-mesa-dev libx11-dev libxext-dev libxtst-dev
          libgl1-mesa-dri googletest libmagickwand-6.q16-dev)
if [ "$need" = test ]; then
    # The tests' tools: compilers and format check, the private X server and window
    # manager, keys and window queries, screenshots, the VRML reader and viewer, and
    # the shell utilities the scripts call.
    packages+=(clang clang-format xvfb openbox xdotool x11-utils x11-xserver-utils
               imagemagick-6.q16 view3dscene libc-bin dash diffutils findutils mawk sed
               util-linux)
    # The sanitizer and fuzzer runtimes of clang; the locale sources for localedef;
    # the OBJ files the converter's regression test reads.
    packages+=(libclang-rt-14-dev locales assimp-testmodels)
fi
if [ "$pictures" = yes ]; then
    # The models of Debian's planetarium program: 246 MB, too big for every test run.
    packages+=(stellarium-data)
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

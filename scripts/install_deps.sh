#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs,
# only when some are missing. Usage: scripts/install_deps.sh run|test
set -euo pipefail
packages=(cmake make g++ pkg-config freeglut3-dev libglew-dev libglu1-mesa-dev libx11-dev
          libxext-dev libxtst-dev libgl1-mesa-dri googletest xvfb openbox)
if [ "${1:-run}" = test ]; then
    packages+=(xdotool imagemagick x11-utils x11-xserver-utils clang libclang-rt-14-dev
              clang-format view3dscene)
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

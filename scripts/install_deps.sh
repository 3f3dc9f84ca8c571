#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs,
# only when some are missing. Usage: scripts/install_deps.sh run|test
# The packages of commands come from tests/tools.txt, which lists every command the
# build, the tests and the scripts run; the libraries and data are listed here.
set -euo pipefail
need=${1:-run}
table="$(dirname "$0")/../tests/tools.txt"
packages=(freeglut3-dev libglew-dev libglu1-mesa-dev libx11-dev libxext-dev libxtst-dev
          libgl1-mesa-dri googletest)
if [ "$need" = test ]; then
    # The sanitizer and fuzzer runtimes of clang; the locale sources for localedef;
    # the OBJ files the converter's regression test reads.
    packages+=(libclang-rt-14-dev locales assimp-testmodels)
fi
while read -r command package when; do
    [[ -z "$command" || "$command" == \#* ]] && continue
    [ "$when" = run ] || [ "$need" = test ] || continue
    packages+=("$package")
done < "$table"
missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the Debian package build/quillform_VERSION_ARCH.deb: the program as
# `cmake --install` puts it under /usr (program, its image helper and window library, manual page,
# desktop entry, icon, the example model), stripped, with the manual page and the changelog compressed,
# the copyright file, and the dependencies computed from the libraries the program
# links (dpkg-shlibdeps). Prints the package's path.
# Usage: scripts/make_package.sh [build directory]
#   with a build directory, packages the program built there; without, configures
#   and builds build/release first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ $# -ge 1 ]; then
    build=$(cd "$1" && pwd)
else
    scripts/install_deps.sh package
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build build/release --target quillform quillform-image-helper quillform-window -j"$(nproc)" > /dev/null
    build=$root/build/release
fi
version=$("$build/quillform" --version | cut -d ' ' -f 2)
arch=$(dpkg --print-architecture)
logged=$(sed -n '1s/^quillform (\([^)]*\)).*/\1/p' packaging/changelog)
if [ "$version" != "$logged" ]; then
    echo "make_package: the program is $version, packaging/changelog's last entry $logged" >&2
    exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
tree=$stage/tree
DESTDIR=$tree cmake --install "$build" --prefix /usr > /dev/null
# As Debian ships programs: without symbols, and with compressed documentation.
helper=$tree/usr/libexec/quillform/quillform-image-helper
# The window's library, which the program loads when it opens the window.
window_library=$(find "$tree/usr/lib" -name quillform-window.so)
[ -n "$window_library" ] || { echo "make_package: no window library installed" >&2; exit 1; }
for program in "$tree/usr/bin/quillform" "$helper" "$window_library"; do
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program"
done
gzip -9n "$tree/usr/share/man/man1/quillform.1"
doc=$tree/usr/share/doc/quillform
cp packaging/copyright "$doc/copyright"
gzip -9n < packaging/changelog > "$doc/changelog.gz"
find "$tree" -type d -exec chmod 0755 {} +
find "$tree" -type f -exec chmod 0644 {} +
chmod 0755 "$tree/usr/bin/quillform" "$helper"

# dpkg-shlibdeps reads the package's name from a source tree's control file.
mkdir -p "$stage/source/debian" "$tree/DEBIAN"
printf 'Source: quillform\n\nPackage: quillform\nArchitecture: any\n' > "$stage/source/debian/control"
depends=$(cd "$stage/source" &&
    dpkg-shlibdeps -O "$tree/usr/bin/quillform" "$helper" "$window_library" |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
# Textures in formats that viewers cannot read are converted with ImageMagick's library,
# which the image helper loads only when an image needs it, so the linker's list lacks it.
magick=$(dpkg-query -S 'libMagickWand-6.Q16.so.6' 2>/dev/null | head -n 1 | cut -d: -f1)
[ -n "$magick" ] || { echo "make_package: ImageMagick's library is not installed" >&2; exit 1; }
(cd "$tree" && find usr -type f | sort | xargs md5sum) > "$tree/DEBIAN/md5sums"
chmod 0644 "$tree/DEBIAN/md5sums"
cat > "$tree/DEBIAN/control" <<CONTROL
Package: quillform
Version: $version
Architecture: $arch
Maintainer: Arvendel <arvendel@quillform.example>
Installed-Size: $(du -sk --apparent-size --exclude=DEBIAN "$tree" | cut -f 1)
Depends: $depends
Recommends: $magick
Section: graphics
Priority: optional
Description: converter from textured OBJ models to VRML 2.0 scenes
 Quillform reads a textured Wavefront OBJ model and writes a VRML 2.0 scene
 that shows it with a JPEG texture. It runs in one window that behaves like
 an 80x25 PC text screen and asks for the model, the texture and the scene.
 A model whose faces use the materials of an MTL library keeps their colours
 and textures, with one shape for each material.
 .
 With --batch it converts without a window or a display, for scripts: the
 screen's lines go to standard output, errors to standard error, and the
 scene is put in place only when it is complete.
CONTROL
chmod 0644 "$tree/DEBIAN/control"
mkdir -p build
package="$root/build/quillform_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$package" > /dev/null
echo "$package"

#!/usr/bin/env bash
# Regenerates examples/cube.jpg, the texture of the example model: a 256x256 colour
# field under a checkerboard, so orientation and seams show on every face.
# Needs ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
convert -size 256x256 xc: \
    -sparse-color bilinear '0,0 #e04030 255,0 #f0d040 0,255 #3060e0 255,255 #30c060' \
    \( -size 256x256 pattern:checkerboard +level 70%,100% \) \
    -compose multiply -composite -strip -quality 85 "$root/examples/cube.jpg"
echo "wrote $root/examples/cube.jpg"

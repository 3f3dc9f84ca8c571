#!/usr/bin/env bash
# Makes the texture images of the picture models in a directory. Each is asymmetric,
# so that a texture turned, mirrored or shifted shows in the pictures:
# - picture.png   gradients (red to blue down, green across), a white corner with a bar;
# - photo.jpg     other gradients and a marked corner of its own, as a JPEG;
# - label.tif     a sign with a transparent window (alpha), as a TIFF that VRML viewers
#                 cannot read; label.png is the same picture as a PNG;
# - typed.png     the texture typed at the second question; typed_flipped.png is it
#                 upside down.
# Usage: make_textures.sh DIR
set -euo pipefail
cd "$1"
convert -size 128x128 gradient:'#ff2020'-'#2020ff' \
    \( -size 128x128 gradient:'#000000'-'#00c000' -rotate 90 \) -compose plus -composite \
    -fill white -draw 'rectangle 0,0 31,31' -fill black -draw 'rectangle 8,8 15,23' \
    -alpha off PNG24:picture.png
convert -size 96x128 gradient:'#ffe040'-'#6010a0' \
    \( -size 128x96 gradient:'#000000'-'#0080ff' -rotate -90 \) -compose plus -composite \
    -fill '#10a010' -draw 'rectangle 64,96 95,127' -fill white -draw 'circle 80,112 86,112' \
    -quality 95 photo.jpg
convert -size 128x64 xc:'#f0e0c0' -fill '#c02020' -draw 'rectangle 0,0 127,15' \
    -fill '#202080' -draw 'rectangle 8,24 40,56' \
    \( -size 128x64 xc:white -fill black -draw 'rectangle 56,24 119,55' \) \
    -alpha off -compose copy_opacity -composite PNG32:label.png
convert label.png -compress lzw label.tif
convert -size 64x64 xc:'#e0e0e0' -fill '#e08000' -draw 'rectangle 0,0 63,20' \
    -fill '#0060c0' -draw 'polygon 0,63 63,63 0,30' -alpha off PNG24:typed.png
convert typed.png -flip PNG24:typed_flipped.png
